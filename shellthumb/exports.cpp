// The DLL's two entry points for COM (orvane-thumbnails.def exports them).
// The installer writes the registry keys: no self-registration.
#include "ClassFactory.h"
#include "HandlerClsid.h"
#include "ServerLifetime.h"

#include <objbase.h>

#include <new>

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (!IsEqualCLSID(clsid, kThumbnailHandlerClsid))
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) shellthumb::ClassFactory;
    if (factory == nullptr)
        return E_OUTOFMEMORY;
    const HRESULT result = factory->QueryInterface(iid, object);
    factory->Release();
    return result;
}

STDAPI DllCanUnloadNow() { return shellthumb::InUse() ? S_FALSE : S_OK; }
