#pragma once

#include <QChar>
#include <QString>

#include <cstdint>
#include <vector>

// The letter groups of a blank-separated list such as " oe ie aa ", with a quick answer to
// "is this text of 1 to 3 characters listed", i.e. does blank + text + blank occur in the list.
// The answer is exactly that of the substring test, also for lists cut off in the middle of a
// group or holding empty lines; only the lookup is faster.
class TLetterGroups
{
public:
    explicit TLetterGroups(const QString &list = {});

    const QString &Text() const { return m_text; }
    // Tests the first len (1 to 3) characters of s with "A"-"Z" taken as "a"-"z".
    bool ListedLowered(const QChar *s, int len) const
    {
        if (m_count == 0 || len < 1 || len > 3)
            return false;
        return Contains(KeyLowered(s, len));
    }

    // How many characters the unit at s takes: 3, 2 or 1 as listed, longest first; fewer are
    // tested where the text has fewer than 3 left, and the count tested is returned.
    // 0 when nothing is listed there.
    int ListedLength(const QChar *s, int remaining) const
    {
        const int n3 = remaining < 3 ? remaining : 3;
        if (n3 < 1)
            return 0;
        if (ListedLowered(s, n3))
            return 3;
        const int n2 = remaining < 2 ? remaining : 2;
        if (ListedLowered(s, n2))
            return 2;
        if (ListedLowered(s, 1))
            return 1;
        return 0;
    }

private:
    static std::uint64_t KeyLowered(const QChar *s, int len)
    {
        std::uint64_t key = std::uint64_t(len) << 48;
        for (int i = 0; i < len; ++i) {
            char16_t u = s[i].unicode();
            if (u >= u'A' && u <= u'Z')
                u = char16_t(u + 32);
            key |= std::uint64_t(u) << (32 - 16 * i);
        }
        return key;
    }
    static std::uint64_t Key(const QChar *s, int len);
    bool Contains(std::uint64_t key) const
    {
        std::size_t slot = Slot(key);
        while (m_slots[slot] != 0) {
            if (m_slots[slot] == key)
                return true;
            slot = (slot + 1) & m_mask;
        }
        return false;
    }
    std::size_t Slot(std::uint64_t key) const
    {
        return std::size_t((key * 0x9E3779B97F4A7C15ull) >> 40) & m_mask;
    }
    void Insert(std::uint64_t key);

    QString m_text;
    std::vector<std::uint64_t> m_slots; // open addressing; 0 marks a free slot
    std::size_t m_mask = 0;
    int m_count = 0;
};
