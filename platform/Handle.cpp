/*
 * Keeps one process-wide map from handle numbers to shared objects, guarded by a mutex.
 * Registering adds an entry, closing removes it, and waiting looks the object up and calls its
 * virtual Wait. The lock covers only the map: Close and Wait run after its release, on a
 * shared_ptr held by the caller, so an object closed by one thread stays alive while another waits
 * on it.
 */
#include "platform/Handle.h"

#include <mutex>
#include <unordered_map>

namespace platform {
namespace {

struct HandleTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
    // Rises by 4 per handle (0x100, 0x104, 0x108) and does not step back on a close.
    uintptr_t next = 0x100;
};

HandleTable& Table()
{
    static HandleTable* table = new HandleTable; // never destroyed: handles may be closed during exit
    return *table;
}

} // namespace

KernelObject::~KernelObject() = default;

BOOL KernelObject::Close()
{
    return TRUE;
}

DWORD KernelObject::Wait(DWORD)
{
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object)
{
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    uintptr_t value = t.next;
    t.next += 4;
    t.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE h)
{
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(h));
    if (it == t.objects.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}

} // namespace platform

BOOL CloseHandle(HANDLE h)
{
    std::shared_ptr<platform::KernelObject> object;
    {
        platform::HandleTable& t = platform::Table();
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = t.objects.find(reinterpret_cast<uintptr_t>(h));
        if (it == t.objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // Taken out and erased under one lock, so when two threads close the same handle only one
        // reaches Close.
        object = std::move(it->second);
        t.objects.erase(it);
    }
    return object->Close();
}

DWORD WaitForSingleObject(HANDLE h, DWORD dwMilliseconds)
{
    std::shared_ptr<platform::KernelObject> object = platform::LookupHandle(h);
    if (!object)
        return WAIT_FAILED;
    return object->Wait(dwMilliseconds);
}
