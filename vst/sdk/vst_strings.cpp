/*
 * Fills a fixed-size text buffer; dest must have room for maxLen + 1 bytes.
 */
#include "vst/sdk/vst_strings.h"

void vst_strncpy(char* dest, const char* source, VstInt32 maxLen) {
    if (dest == nullptr || maxLen < 0) return;
    VstInt32 i = 0;
    if (source != nullptr) {
        for (; i < maxLen && source[i] != '\0'; ++i) dest[i] = source[i];
    }
    // Continues from the same i: "ab" with maxLen 4 gets NULs at positions 2 to 4.
    for (; i <= maxLen; ++i) dest[i] = '\0';
}
