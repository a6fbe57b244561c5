// Where scripts may reach with the file functions.
//
// Game scripts come with the game's data (and, in time, with rooms that were
// not written by us), so the file functions they can call are confined once
// the game has mounted its save folder; the engine's own C++ code goes on
// using the file API directly and is not affected.
//
// Terms.  The *host path* of an engine path is the host file it would reach:
// the path is split from its prefix, brought to normal form, resolved to its
// file system through the chain exactly as the file API does it (QorFile.cpp)
// and handed to that file system's GetFullPath.  A *folder root* is the host
// folder of a folder file system of the chain: its resolved root, or the
// current folder (the game's folder) for the root-less "<DEFAULT>".
//
// Rules, while confined:
// - Read: the host path lies inside a folder root, or the path resolves to a
//   zip archive.  An absolute host path through "<DEFAULT>" ("/etc/passwd")
//   therefore lies outside and is refused.
// - Write (create, write, delete, rename, copy onto, move, change attributes,
//   remove folders): the host path lies strictly inside the save folder,
//   which is fixed by host path when confinement starts, so that a file
//   system a script makes under the same name ("<AppData>") gains nothing.
// - Make a folder: as write, and the save folder itself may be made.
// - A ".." that climbs out of its file system's root, or a path too long for
//   the host, is refused for every access.
// A refusal is reported as ERR_INVALID_PATH with a message naming the path,
// and the caller answers ERR_INVALID_PATH without touching anything.
//
// Open questions: links inside a folder root are followed on reads (the
// game's folders hold none); a script can still list or read anything the
// game's own folders hold.
#pragma once

class CxFileSystem;

enum QorScriptAccess {
    QOR_SCRIPT_READ,
    QOR_SCRIPT_WRITE,
    QOR_SCRIPT_MAKE_FOLDER,
};

// Confines script file access to `saveFolder` for writes from now on; null
// lifts the confinement (hosts that run only their developer's scripts).
void QorConfineScripts(CxFileSystem* saveFolder);

// 0 when a script may access path that way; otherwise reports and returns
// ERR_INVALID_PATH.
int QorCheckScriptPath(const char* path, QorScriptAccess access);
// The same without a report, for lookups that try several names in turn.
bool QorScriptMayAccess(const char* path, QorScriptAccess access);
// A rename lands in the file system of the old path (QorFileRename): the new
// name is checked there.
int QorCheckScriptRename(const char* oldPath, const char* newPath);
