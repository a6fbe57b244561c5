// The kennels: two preview rooms and the adoption certificate, which share
// the kennels' folder.
#pragma once
#include "framework/CBaseRoom.h"
#include "game/screens/CPreviewRoom.h"

// "Kennel1", "Kennel2": their description is "Kennel/<Name>.ini" and their
// folder "/Kennel".
class CKennel : public CPreviewRoom {
public:
    void OnRoomCreated() override;
};

// "Kennel3": the adoption certificate, in the kennels' folder.
class CCert : public CBaseRoom {
public:
    void OnRoomCreated() override;
};

// Loads "Kennel/<Name>.ini" into the room's description and makes "/Kennel"
// the room's folder: what the kennel rooms share.
void UseKennelFolder(CKelWindow& room);
