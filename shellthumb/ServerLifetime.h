// Whether the DLL may be unloaded: no object of ours alive and no lock held
// through IClassFactory::LockServer (DllCanUnloadNow).
#pragma once

namespace shellthumb {

void ObjectMade() noexcept;
void ObjectGone() noexcept;
void Lock(bool lock) noexcept;
bool InUse() noexcept;

}  // namespace shellthumb
