#pragma once

// Property lists to and from their XML form, as a host writes an .aupreset file. Host-side and
// file-side only: nothing here runs on the audio path.
#include <CoreFoundation/CoreFoundation.h>

enum CFPropertyListFormat : CFIndex {
    kCFPropertyListOpenStepFormat = 1,
    kCFPropertyListXMLFormat_v1_0 = 100,
    kCFPropertyListBinaryFormat_v1_0 = 200
};
enum : CFOptionFlags {
    kCFPropertyListImmutable = 0
};

// The XML document for a tree of dictionaries, arrays, strings, numbers and data; null for
// another format or an object of another type.
CFDataRef CFPropertyListCreateData(CFAllocatorRef allocator, CFPropertyListRef propertyList,
                                   CFPropertyListFormat format, CFOptionFlags options,
                                   CFErrorRef* error);

// The tree an XML document describes; null when the bytes are not a property list.
CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef allocator, CFDataRef data,
                                               CFOptionFlags options, CFPropertyListFormat* format,
                                               CFErrorRef* error);
