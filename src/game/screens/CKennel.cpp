/*
 * Points each kennel room and the certificate at the kennel folder's description and activity
 * path.
 */
#include "game/screens/CKennel.h"

void UseKennelFolder(CKelWindow& room)
{
    CxString path;
    path.Format("Kennel/%s.ini", room.GetName());
    room.GetDescription().Open(path);
    room.SetActivityPath("/Kennel");
}

void CKennel::OnRoomCreated() { UseKennelFolder(*this); }
void CCert::OnRoomCreated() { UseKennelFolder(*this); }
