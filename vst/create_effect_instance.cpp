#include <cstring>
#include <new>

#include "vst/tockwhirl3.h"

// The storage starts out as zero bytes, so no field of the object is ever left indeterminate.
// Out of memory, here or inside the constructor, yields null rather than an exception in the host.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster) {
    void* storage = ::operator new(sizeof(tw3::vst::Tockwhirl3), std::nothrow);
    if (storage == nullptr) return nullptr;
    std::memset(storage, 0, sizeof(tw3::vst::Tockwhirl3));
    try {
        return new (storage) tw3::vst::Tockwhirl3(audioMaster);
    } catch (...) {
        ::operator delete(storage);
        return nullptr;
    }
}
