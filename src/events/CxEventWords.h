// The words an event creator receives after the event's kind ("pet.TurnInPlace
// 2.6 90" gives "2.6" and "90"): read by position, and as numbers where a
// word that is missing or not a finite number gives the caller's default.
#pragma once
#include "foundation/CxLinkedList.h"
#include "foundation/CxString.h"

const char* EventWord(CxLinkedList<CxString>& words, int index);   // null past the last word
float EventNumber(CxLinkedList<CxString>& words, int index, float fallback);
