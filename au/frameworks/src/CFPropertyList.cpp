/*
 * Converts between Core Foundation objects and XML property lists, with libplist's node tree as
 * the middle stage. Writing walks the objects into nodes and prints them; reading parses the text
 * into nodes and builds new objects from them. Both walks are recursive and all or nothing: one
 * value that can't be converted makes the whole result null. Two owning pointer types free the
 * half-built trees on those early returns.
 */
#include <CoreFoundation/CFPropertyList.h>

#include <plist/plist.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Freeing a node frees its children too, so only a root or a node not yet attached may be held by
// a PlistPtr.
struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Gives up one reference. unique_ptr skips the deleter for null, so CFRelease is not called with a
// null object from here.
struct CFDeleter {
    void operator()(const void* object) const { CFRelease(object); }
};
using CFPtr = std::unique_ptr<const void, CFDeleter>;

// Builds a new node tree that the caller must free or attach to a parent. Returns null if the
// object, or anything nested in it, has a type not handled below.
plist_t toPlist(CFTypeRef object) {
    const CFTypeID type = CFGetTypeID(object);
    if (type == CFStringGetTypeID()) {
        return plist_new_string(
            CFStringGetCStringPtr(static_cast<CFStringRef>(object), kCFStringEncodingUTF8));
    }
    if (type == CFNumberGetTypeID()) {
        auto number = static_cast<CFNumberRef>(object);
        const CFNumberType numberType = CFNumberGetType(number);
        // Both float widths are written as a double; widening a Float32 loses nothing.
        if (numberType == kCFNumberFloat32Type || numberType == kCFNumberFloat64Type) {
            Float64 real = 0.0;
            CFNumberGetValue(number, kCFNumberFloat64Type, &real);
            return plist_new_real(real);
        }
        SInt64 integer = 0;
        // Narrower integers are read as 64 bits, so -1 becomes the pattern of all ones and
        // fromPlist's cast turns it back into -1.
        CFNumberGetValue(number, kCFNumberSInt64Type, &integer);
        // libplist keeps integers as 64-bit patterns and writes them signed.
        return plist_new_uint(static_cast<uint64_t>(integer));
    }
    if (type == CFDataGetTypeID()) {
        auto data = static_cast<CFDataRef>(object);
        return plist_new_data(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                              static_cast<uint64_t>(CFDataGetLength(data)));
    }
    if (type == CFBooleanGetTypeID()) {
        return plist_new_bool(CFBooleanGetValue(static_cast<CFBooleanRef>(object)) ? 1 : 0);
    }
    if (type == CFArrayGetTypeID()) {
        auto array = static_cast<CFArrayRef>(object);
        PlistPtr node(plist_new_array());
        for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
            plist_t item = toPlist(CFArrayGetValueAtIndex(array, i));
            // Leaving here frees the node together with the items already appended.
            if (item == nullptr) return nullptr;
            // The array takes ownership of the item, which is why it is not wrapped in a PlistPtr.
            plist_array_append_item(node.get(), item);
        }
        // Hands the finished node to the caller; without release it would be freed on return.
        return node.release();
    }
    if (type == CFDictionaryGetTypeID()) {
        auto dictionary = static_cast<CFDictionaryRef>(object);
        const auto count = static_cast<std::size_t>(CFDictionaryGetCount(dictionary));
        std::vector<const void*> keys(count), values(count);
        // Fills both arrays in step, so keys[i] belongs to values[i]. They borrow the dictionary's
        // references and release nothing.
        CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
        PlistPtr node(plist_new_dict());
        for (std::size_t i = 0; i < count; ++i) {
            const char* key =
                CFStringGetCStringPtr(static_cast<CFStringRef>(keys[i]), kCFStringEncodingUTF8);
            // A key without a UTF-8 pointer fails the whole dictionary instead of being dropped.
            plist_t item = key == nullptr ? nullptr : toPlist(values[i]);
            if (item == nullptr) return nullptr;
            plist_dict_set_item(node.get(), key, item);
        }
        return node.release();
    }
    return nullptr;
}

// Builds the object for a node and its children, leaving the nodes untouched. The caller owns the
// returned reference. Null means an unsupported node type or a child that could not be converted.
CFTypeRef fromPlist(plist_t node) {
    switch (plist_get_node_type(node)) {
        case PLIST_STRING: {
            char* text = nullptr;
            plist_get_string_val(node, &text);
            CFTypeRef s =
                CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
            // libplist returned an allocated copy, which is freed once the string has been created
            // from it.
            std::free(text);
            return s;
        }
        case PLIST_UINT: {
            uint64_t pattern = 0;
            plist_get_uint_val(node, &pattern);
            // Restores the sign that the unsigned pattern carries.
            const auto integer = static_cast<SInt64>(pattern);
            return CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &integer);
        }
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            // The shared constants need no retain: they live as long as the process.
            return value != 0 ? kCFBooleanTrue : kCFBooleanFalse;
        }
        case PLIST_REAL: {
            double real = 0.0;
            plist_get_real_val(node, &real);
            return CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat64Type, &real);
        }
        case PLIST_DATA: {
            char* bytes = nullptr;
            uint64_t length = 0;
            plist_get_data_val(node, &bytes, &length);
            CFTypeRef d = CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bytes),
                                       static_cast<CFIndex>(length));
            std::free(bytes);
            return d;
        }
        case PLIST_ARRAY: {
            // items owns the references while raw lists the same pointers in the plain form
            // CFArrayCreate takes. The array retains its values, so the references in items can be
            // dropped on return.
            std::vector<CFPtr> items;
            std::vector<const void*> raw;
            for (uint32_t i = 0; i < plist_array_get_size(node); ++i) {
                CFTypeRef item = fromPlist(plist_array_get_item(node, i));
                if (item == nullptr) return nullptr;
                items.emplace_back(item);
                raw.push_back(item);
            }
            return CFArrayCreate(kCFAllocatorDefault, raw.data(), static_cast<CFIndex>(raw.size()),
                                 nullptr);
        }
        case PLIST_DICT: {
            CFPtr dictionary(CFDictionaryCreateMutable(kCFAllocatorDefault, 0,
                                                       &kCFTypeDictionaryKeyCallBacks,
                                                       &kCFTypeDictionaryValueCallBacks));
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            for (;;) {
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, it, &key, &item);
                // The iterator signals its end with a null item, and there is no key to free then.
                if (item == nullptr) break;
                CFPtr keyString(
                    CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingUTF8));
                // The key is a copy made for this step, so it is freed before the checks below can
                // return.
                std::free(key);
                CFPtr value(fromPlist(item));
                if (keyString == nullptr || value == nullptr) {
                    // The iterator has no owning pointer, so this early return must free it by
                    // hand.
                    std::free(it);
                    return nullptr;
                }
                // CFPtr holds a const pointer, hence the cast to reach the mutable dictionary. The
                // dictionary retains key and value, and the two local references are released at
                // the end of the pass.
                CFDictionarySetValue(
                    static_cast<CFMutableDictionaryRef>(const_cast<void*>(dictionary.get())),
                    keyString.get(), value.get());
            }
            std::free(it);
            return dictionary.release();
        }
        default: return nullptr;
    }
}

}  // namespace

// Ignores the allocator and options, and reports failure by returning null: error is cleared but
// no error object is ever made. The caller owns the returned data.
CFDataRef CFPropertyListCreateData(CFAllocatorRef, CFPropertyListRef propertyList,
                                   CFPropertyListFormat format, CFOptionFlags, CFErrorRef* error) {
    if (error != nullptr) *error = nullptr;
    if (format != kCFPropertyListXMLFormat_v1_0 || propertyList == nullptr) return nullptr;
    PlistPtr root(toPlist(propertyList));
    if (root == nullptr) return nullptr;
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    if (xml == nullptr) return nullptr;
    // The data object must be built before the XML text is released on the next step.
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(xml),
                                  static_cast<CFIndex>(length));
    plist_to_xml_free(xml);
    return data;
}

// Returns a new tree that the caller owns, or null. The error output is only cleared, as in
// CFPropertyListCreateData, and the options are not used, so they do not affect the result.
CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef, CFDataRef data, CFOptionFlags,
                                               CFPropertyListFormat* format, CFErrorRef* error) {
    if (error != nullptr) *error = nullptr;
    // Rejects objects of another type and empty data before the parser sees them.
    if (CFGetTypeID(data) != CFDataGetTypeID() || CFDataGetLength(data) == 0) return nullptr;
    plist_t node = nullptr;
    plist_from_xml(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                   static_cast<uint32_t>(CFDataGetLength(data)), &node);
    // The parser leaves node null when it can't read the text.
    if (node == nullptr) return nullptr;
    PlistPtr root(node);
    // Set once the text has parsed, so format can be filled in even if the conversion below
    // returns null.
    if (format != nullptr) *format = kCFPropertyListXMLFormat_v1_0;
    // The nodes are freed after the conversion, so the objects must not depend on them.
    return fromPlist(root.get());
}
