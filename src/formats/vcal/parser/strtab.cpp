#include "formats/vcal/parser/strtab_p.h"

#include "formats/vcal/parser/vcalcontext_p.h"
#include "formats/vcal/parser/vobject_p.h"

#include <new>

namespace Tempora {

namespace {

using StringTableEntry = VCalStringTableEntry;

StringTableEntry **stringTable()
{
    return vcal_context().strings;
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

StringTableEntry *findEntry(const char *text)
{
    for (StringTableEntry *entry = stringTable()[strtab_bucket(text)]; entry; entry = entry->next) {
        if (strtab_equal(entry->text, text)) {
            return entry;
        }
    }
    return nullptr;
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
    return *first == *second;
}

int strtab_bucket(const char *text)
{
    std::uint32_t sum = 0;
    std::uint32_t position = 0;
    for (const unsigned char *byte = reinterpret_cast<const unsigned char *>(text); *byte; ++byte, ++position) {
        sum += std::uint32_t(*byte) * position;
    }
    return int(sum % StringTableBuckets);
}

const char *strtab_intern(const char *text)
{
    if (!text) {
        return nullptr;
    }
    if (StringTableEntry *entry = findEntry(text)) {
        ++entry->count;
        return entry->text;
    }
    auto *entry = new (std::nothrow) StringTableEntry { nullptr, vobj_dup_string(text, 0), 1 };
    if (!entry || !entry->text) {
        delete entry;
        return nullptr;
    }
    StringTableEntry *&head = stringTable()[strtab_bucket(text)];
    entry->next = head;
    head = entry;
    return entry->text;
}

void strtab_release(const char *text)
{
    if (!text) {
        return;
    }
    for (StringTableEntry **link = &stringTable()[strtab_bucket(text)]; *link; link = &(*link)->next) {
        StringTableEntry *entry = *link;
        if (!strtab_equal(entry->text, text) || --entry->count > 0) {
            continue;
        }
        *link = entry->next;
        vobj_free_string(entry->text);
        delete entry;
        return;
    }
}

void strtab_clear()
{
    for (StringTableEntry *&head : vcal_context().strings) {
        while (StringTableEntry *entry = head) {
            head = entry->next;
            vobj_free_string(entry->text);
            delete entry;
        }
    }
}

std::int32_t strtab_count(const char *text)
{
    const StringTableEntry *entry = text ? findEntry(text) : nullptr;
    return entry ? entry->count : 0;
}

} // namespace Tempora
