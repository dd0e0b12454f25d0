#pragma once

#include <QString>

#include <bitset>

// A letter set with a quick membership test: the parsers ask it once per character.
class TLetterSymbols
{
public:
    explicit TLetterSymbols(const QString &symbols = {}) { Set(symbols); }

    void Set(const QString &symbols);
    const QString &Text() const { return m_text; }
    bool Contains(QChar c) const
    {
        const char16_t u = c.unicode();
        return u < 256 ? m_latin.test(u) : m_text.contains(c);
    }

private:
    QString m_text;
    std::bitset<256> m_latin;
};
