/*
 * Turns every text of 1 to 3 characters that stands between two blanks into a 64-bit key and
 * stores the keys in an open-addressing table with linear probing; ListedLowered builds its key
 * the same way and probes the same slots.
 */
#include "foundation/language/lettergroups.h"

TLetterGroups::TLetterGroups(const QString &list)
    : m_text(list)
{
    std::vector<std::uint64_t> keys;
    const QChar *s = list.constData();
    const int n = int(list.size());
    for (int i = 0; i < n; ++i) {
        if (s[i] != u' ')
            continue;
        for (int len = 1; len <= 3; ++len) {
            // Both blanks must be there, so a group cut off at the end of the list gives no key.
            if (i + len + 1 < n && s[i + len + 1] == u' ')
                keys.push_back(Key(s + i + 1, len));
        }
    }
    // Doubled until the table is at most a quarter full, so a free slot always ends a probe.
    std::size_t size = 16;
    while (size < keys.size() * 4)
        size *= 2;
    m_slots.assign(size, 0);
    m_mask = size - 1;
    for (std::uint64_t key : keys)
        Insert(key);
}

std::uint64_t TLetterGroups::Key(const QChar *s, int len)
{
    // The length sits at bit 48 and len is at least 1, so no key is 0, the free-slot mark.
    std::uint64_t key = std::uint64_t(len) << 48;
    for (int i = 0; i < len; ++i)
        key |= std::uint64_t(s[i].unicode()) << (32 - 16 * i);
    return key;
}

void TLetterGroups::Insert(std::uint64_t key)
{
    std::size_t slot = Slot(key);
    while (m_slots[slot] != 0) {
        if (m_slots[slot] == key)
            return;
        slot = (slot + 1) & m_mask;
    }
    m_slots[slot] = key;
    ++m_count;
}
