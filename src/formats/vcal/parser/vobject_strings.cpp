/*
 * Copies byte strings and converts them to and from the 32-bit form that wide values use. Every
 * returned buffer is a fresh malloc block with a terminator, owned by the caller.
 */
#include "formats/vcal/parser/vobject_p.h"

#include <cstdlib>
#include <cstring>

namespace Tempora {

namespace {

constexpr VObjectWideChar LineSeparator = 0x2028;
constexpr VObjectWideChar ParagraphSeparator = 0x2029;

} // namespace

char *vobj_dup_string(const char *bytes, std::size_t length)
{
    if (!bytes) {
        return nullptr;
    }
    // Zero means "measure it", so a caller with a truly empty block must not come here.
    if (length == 0) {
        length = std::strlen(bytes);
    }
    auto *copy = static_cast<char *>(std::malloc(length + 1));
    if (copy) {
        std::memcpy(copy, bytes, length);
        copy[length] = '\0';
    }
    return copy;
}

char *vobj_free_string(char *buffer)
{
    std::free(buffer);
    return nullptr;
}

VObjectWideChar *vobj_widen(const char *text, std::size_t *size)
{
    if (!text) {
        return nullptr;
    }
    const std::size_t length = std::strlen(text);
    auto *wide = static_cast<VObjectWideChar *>(std::malloc((length + 1) * sizeof(VObjectWideChar)));
    if (!wide) {
        return nullptr;
    }
    // "A" and a line feed become 0x41, 0x2028 and 0, twelve bytes in all.
    for (std::size_t index = 0; index < length; ++index) {
        // Where char is signed, 0xE9 would otherwise widen to 0xFFFFFFE9.
        const auto byte = static_cast<unsigned char>(text[index]);
        wide[index] = byte == '\n' ? LineSeparator : byte == '\r' ? ParagraphSeparator : byte;
    }
    wide[length] = 0;
    if (size) {
        *size = (length + 1) * sizeof(VObjectWideChar);
    }
    return wide;
}

std::size_t vobj_wide_length(const VObjectWideChar *wide)
{
    std::size_t length = 0;
    if (wide) {
        while (wide[length]) {
            ++length;
        }
    }
    return length;
}

char *vobj_narrow(const VObjectWideChar *wide)
{
    if (!wide) {
        return nullptr;
    }
    const std::size_t length = vobj_wide_length(wide);
    auto *text = static_cast<char *>(std::malloc(length + 1));
    if (!text) {
        return nullptr;
    }
    for (std::size_t index = 0; index < length; ++index) {
        const VObjectWideChar unit = wide[index];
        // Undoes vobj_widen exactly for its own output; a larger unit loses its upper bits, 0x20AC
        // giving 0xAC.
        text[index] = unit == LineSeparator ? '\n' : unit == ParagraphSeparator ? '\r' : char(unit & 0xFF);
    }
    text[length] = '\0';
    return text;
}

} // namespace Tempora
