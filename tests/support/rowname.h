#pragma once

#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>

namespace lx::test {

// A row's text as GoogleTest accepts it in a test name (letters, digits and "_"):
// "into an empty list" becomes "into_an_empty_list", "één" "een", "-3" "minus_3", "€" "euro",
// a control character its code ("x0D"), another letter outside ASCII its code point ("u5B66");
// an empty text "empty".
inline std::string TestName(const QString &text)
{
    const QString plain = text.normalized(QString::NormalizationForm_D);
    std::string name;
    const auto word = [&name](const std::string &w) {
        if (!name.empty() && name.back() != '_')
            name += '_';
        name += w + '_';
    };
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const QChar c = plain.at(i);
        const char16_t u = c.unicode();
        if (u < 128 && c.isLetterOrNumber())
            name += char(u);
        else if (c.isMark())
            continue; // the accent of a decomposed "é"
        else if (u == u'-' && i + 1 < plain.size() && plain.at(i + 1).isDigit()
                 && (i == 0 || !plain.at(i - 1).isLetterOrNumber()))
            word("minus");
        else if (u == u'\u20AC')
            word("euro");
        else if (u < 32 || u == 127)
            word("x" + QString::number(u, 16).rightJustified(2, u'0').toUpper().toStdString());
        else if (c.isLetter())
            word("u" + QString::number(u, 16).rightJustified(4, u'0').toUpper().toStdString());
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name.empty() ? std::string("empty") : name;
}

inline std::string TestName(const char *text)
{
    return TestName(QString::fromUtf8(text));
}

inline std::string TestName(const char16_t *text)
{
    return TestName(QString::fromUtf16(text));
}

inline std::string TestName(const std::string &text)
{
    return TestName(QString::fromStdString(text));
}

template <class Number>
    requires std::is_arithmetic_v<Number>
std::string TestName(Number value)
{
    if constexpr (std::is_same_v<Number, bool>)
        return value ? "true" : "false";
    else
        return TestName(QString::number(value));
}

// Names each row of INSTANTIATE_TEST_SUITE_P by its `name` field.
struct RowName
{
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row> &info) const
    {
        return TestName(info.param.name);
    }
};

// Names each row by what `describe` (a function of the row, or a member) makes of it; the
// names of one table must differ.
template <class Describe>
auto NamedBy(Describe describe)
{
    return [describe](const auto &info) { return TestName(std::invoke(describe, info.param)); };
}

// Names each row of plain values (numbers, texts) by its value.
struct ValueName
{
    template <class Value>
    std::string operator()(const ::testing::TestParamInfo<Value> &info) const
    {
        return TestName(info.param);
    }
};

} // namespace lx::test
