#ifndef TEMPORA_STRTAB_P_H
#define TEMPORA_STRTAB_P_H

#include <cstdint>

// The table of interned names of the vCalendar parse tree, one per parse
// context (vcalcontext_p.h). Interning a text returns the table's own copy
// and takes one reference to it; releasing drops one, and the copy goes when
// none is left. strtab_clear runs only when no tree of the context holding
// table names exists any more.
namespace Tempora {

// Number of buckets of the table.
constexpr int StringTableBuckets = 255;

// ASCII letters compared without case; every other byte exactly. Null texts
// equal only each other.
bool strtab_equal(const char *first, const char *second);

// The bucket of a text: the sum of each byte times its position (the first
// byte weighs 0), as an unsigned 32-bit number, modulo the bucket count.
int strtab_bucket(const char *text);

// The table's copy of text with one more reference; a new entry (count 1)
// when the bucket holds no entry equal to text ignoring case, so the first
// spelling interned wins. Null for a null text or when memory runs out.
const char *strtab_intern(const char *text);

// Drops one reference of the entry equal to text ignoring case; an entry left
// without references is freed. A text the table does not hold is ignored.
void strtab_release(const char *text);

// Frees every entry whatever its count; every interned name becomes invalid.
void strtab_clear();

// The reference count of the entry that strtab_intern would return for text,
// 0 when there is none.
std::int32_t strtab_count(const char *text);

} // namespace Tempora

#endif
