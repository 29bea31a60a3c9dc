#include "formats/vcal/parser/strtab_p.h"

#include "formats/vcal/parser/vcalcontext_p.h"
#include "formats/vcal/parser/vobject_p.h"

namespace Tempora {

namespace {

using StringTableEntry = VCalStringTableEntry;

std::unordered_map<std::string, StringTableEntry> &stringTable()
{
    return vcal_context().strings;
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// The text without case, then its bucket: two texts share an entry exactly
// when they are equal ignoring case and fall into the same bucket.
std::string entryKey(const char *text)
{
    std::string key;
    for (const char *c = text; *c; ++c) {
        key += asciiLower(*c);
    }
    key += '\0';
    key += std::to_string(strtab_bucket(text));
    return key;
}

} // namespace

bool strtab_equal(const char *first, const char *second)
{
    if (!first || !second) {
        return first == second;
    }
    for (; *first && *second; ++first, ++second) {
        if (asciiLower(*first) != asciiLower(*second)) {
            return false;
        }
    }
    // At least one text has ended here, so they are equal only if both have: "ab" and "abc"
    // compare a terminator with 'c'.
    return *first == *second;
}

int strtab_bucket(const char *text)
{
    std::uint32_t sum = 0;
    std::uint32_t position = 0;
    for (const unsigned char *byte = reinterpret_cast<const unsigned char *>(text); *byte; ++byte, ++position) {
        // Case changes the sum except in the first byte: "ab" and "Ab" both give 98, while "aB"
        // gives 66 and so gets an entry of its own.
        sum += std::uint32_t(*byte) * position;
    }
    return int(sum % StringTableBuckets);
}

const char *strtab_intern(const char *text)
{
    if (!text) {
        return nullptr;
    }
    std::string key = entryKey(text);
    const auto found = stringTable().find(key);
    if (found != stringTable().end()) {
        ++found->second.count;
        return found->second.text;
    }
    char *copy = vobj_dup_string(text, 0);
    if (!copy) {
        return nullptr;
    }
    stringTable().emplace(std::move(key), StringTableEntry { copy, 1 });
    return copy;
}

void strtab_release(const char *text)
{
    if (!text) {
        return;
    }
    const auto found = stringTable().find(entryKey(text));
    if (found == stringTable().end() || --found->second.count > 0) {
        return;
    }
    vobj_free_string(found->second.text);
    stringTable().erase(found);
}

void strtab_clear()
{
    for (auto &entry : stringTable()) {
        vobj_free_string(entry.second.text);
    }
    stringTable().clear();
}

std::int32_t strtab_count(const char *text)
{
    if (!text) {
        return 0;
    }
    const auto found = stringTable().find(entryKey(text));
    return found == stringTable().end() ? 0 : found->second.count;
}

} // namespace Tempora
