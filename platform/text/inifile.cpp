/*
 * Parses ini text into a vector of sections, each keeping its lines in file order, and writes it
 * back from the same structure, so that comments, blank lines and order survive. Index 0 holds the
 * unnamed lines before the first header; parse adds it, and so does writeString on an object that
 * has no sections yet. Lookups start at index 1, so keys before the first header are never found
 * by name. The constructor reads the file with a size bound and decodes it, the read and write
 * methods work on m_sections in memory, and save or saveAs turn it into text with toText and pass
 * it to cp1252::writeText. A load error stops save but not saveAs.
 */
#include "platform/text/inifile.h"

#include "platform/text/boundedread.h"
#include "platform/text/cp1252.h"
#include "platform/text/numbers.h"

#include <QFile>
#include <QFileInfo>

namespace lx {

using namespace Qt::StringLiterals;

namespace {

// Case-insensitive as QString::compare defines it; used for section and key names alike.
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Windows trims blanks and tabs around keys and values, nothing else: a value that ends in a
// no-break space (the mail password's scramble keeps it as the last character) keeps it.
QString trimBlanks(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (from < to && blank(text.at(from)))
        ++from;
    while (to > from && blank(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

// Only ";" marks a comment: a line such as "#a=b" is read as the key "#a".
bool isComment(const QString &trimmed)
{
    return trimmed.startsWith(u';');
}

} // namespace

IniFile::IniFile(const QString &path)
    : m_path(path)
{
    // A missing file leaves m_existed false, no load error and no sections at all until something
    // is written.
    if (!QFileInfo(path).exists())
        return;
    m_existed = true;
    QByteArray bytes;
    QString error;
    // A failed read leaves m_sections empty and sets m_loadError, which makes save() refuse.
    if (!readFileBounded(path, MaxTextFileBytes, bytes, &error)) {
        m_loadError = u"Ik kan het instellingenbestand \"%1\" niet lezen (%2)."_s.arg(path, error);
        return;
    }
    // A file saved by a modern editor may carry a UTF-8 byte order mark; honour it.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        parse(QString::fromUtf8(bytes.mid(3)));
    else
        parse(cp1252::decode(bytes));
}

void IniFile::parse(const QString &text)
{
    // Every header opens a new entry, duplicates included; findSection returns the first of them,
    // so reads and writes use that one while toText writes them all.
    m_sections.clear();
    m_sections.push_back(Section{});
    qsizetype start = 0;
    const qsizetype n = text.size();
    auto takeLine = [&](qsizetype end) {
        const QString raw = text.mid(start, end - start);
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.indexOf(u']');
            Section s;
            // The name is the text between "[" and the first "]", or everything after "[" when
            // there is no "]": "[Main" gives "Main". Text after "]" is not part of the name but
            // stays in the header.
            s.name = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
            s.header = raw;
            m_sections.push_back(std::move(s));
            return;
        }
        Line line;
        const qsizetype eq = raw.indexOf(u'=');
        // The key is the text before the first "=", and it must hold more than blanks: "=x" and "
        // =x" are kept raw. Later "=" belong to the value, so "a=b=c" gives key "a" and value
        // "b=c".
        if (!isComment(trimmed) && eq > 0 && !raw.left(eq).trimmed().isEmpty()) {
            line.key = trimBlanks(raw.left(eq));
            line.value = trimBlanks(raw.mid(eq + 1));
        } else {
            line.value = raw; // comment, blank or unknown line, kept as it stands
        }
        m_sections.back().lines.push_back(std::move(line));
    };
    // The same line breaking as cp1252's readLines: CR LF is one break, and a trailing break adds
    // no empty line.
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            takeLine(i);
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        takeLine(n);
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    for (size_t i = 1; i < m_sections.size(); ++i)
        if (sameName(m_sections[i].name, name))
            return &m_sections[i];
    return nullptr;
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    // Reuses the non-const search, which only reads.
    return const_cast<IniFile *>(this)->findSection(name);
}

const IniFile::Line *IniFile::findLine(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    if (!s)
        return nullptr;
    // With duplicate keys the first one wins, for reading as for writing.
    for (const Line &line : s->lines)
        if (!line.key.isEmpty() && sameName(line.key, key))
            return &line;
    return nullptr;
}

bool IniFile::hasSection(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return findLine(section, key) != nullptr;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (size_t i = 1; i < m_sections.size(); ++i)
        names.append(m_sections[i].name);
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList names;
    if (const Section *s = findSection(section))
        for (const Line &line : s->lines)
            if (!line.key.isEmpty())
                names.append(line.key);
    return names;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const Line *line = findLine(section, key);
    return line ? line->value : def;
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    const Line *line = findLine(section, key);
    if (!line)
        return def;
    QString v = line->value;
    bool ok = false;
    int result = 0;
    // "0x1F" and "$1F" both read as 31. A bare "0x", a sign before the prefix, or a number outside
    // the range of int makes toInt fail, and the default is returned.
    if (v.startsWith(u"0x"_s, Qt::CaseInsensitive) || v.startsWith(u'$'))
        result = v.mid(v.startsWith(u'$') ? 1 : 2).toInt(&ok, 16);
    else
        result = v.toInt(&ok, 10);
    return ok ? result : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    const Line *line = findLine(section, key);
    if (!line)
        return def;
    // Exact text only: "01" or "yes" give the default.
    if (line->value == u"1"_s)
        return true;
    if (line->value == u"0"_s)
        return false;
    return def;
}

double IniFile::readFloat(const QString &section, const QString &key, double def) const
{
    const Line *line = findLine(section, key);
    if (!line)
        return def;
    bool ok = false;
    // "1,5" and "1.5" both read as 1.5.
    const double v = parseDutchNumber(line->value, &ok);
    return ok ? v : def;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // A line end in a value would split it into a second line (and maybe a section) on reading.
    QString clean = value;
    clean.replace(u'\r', u' ').replace(u'\n', u' ');
    Section *s = findSection(section);
    if (!s) {
        // Keeps index 0 as the unnamed section when the file was missing, so the new section is
        // never taken for the lines before the first header.
        if (m_sections.empty())
            m_sections.push_back(Section{});
        Section fresh;
        fresh.name = section;
        fresh.header = u"["_s + section + u"]"_s;
        m_sections.push_back(std::move(fresh));
        s = &m_sections.back();
    }
    // An existing key keeps its place and the spelling it was read with; only its value changes.
    for (Line &line : s->lines) {
        if (!line.key.isEmpty() && sameName(line.key, key)) {
            line.value = clean;
            return;
        }
    }
    // New keys go after the last key of the section, before any trailing blank lines.
    auto pos = s->lines.end();
    // With the lines "a=1", "; note" and "" the new key goes after "; note", before the blank
    // line: only lines that are blank are passed over.
    while (pos != s->lines.begin() && std::prev(pos)->key.isEmpty() && std::prev(pos)->value.trimmed().isEmpty())
        --pos;
    s->lines.insert(pos, Line{key, clean});
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? u"1"_s : u"0"_s);
}

void IniFile::eraseSection(const QString &section)
{
    // Removes every section of that name, duplicates included, and does not advance after an erase
    // because the next entry has moved into place i.
    for (size_t i = 1; i < m_sections.size();) {
        if (sameName(m_sections[i].name, section))
            m_sections.erase(m_sections.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    Section *s = findSection(section);
    if (!s)
        return;
    // Removes every line with that key, not only the first one.
    std::erase_if(s->lines, [&](const Line &line) { return !line.key.isEmpty() && sameName(line.key, key); });
}

QString IniFile::toText() const
{
    QString text;
    for (size_t i = 0; i < m_sections.size(); ++i) {
        const Section &s = m_sections[i];
        // Section 0 has no header line; every other section writes its header as it was read.
        if (i > 0)
            text += s.header + u"\r\n"_s;
        for (const Line &line : s.lines) {
            if (line.key.isEmpty())
                text += line.value;
            else
                text += line.key + u'=' + line.value;
            text += u"\r\n"_s;
        }
    }
    return text;
}

bool IniFile::save(QString *error) const
{
    // A file that could not be read would lose every key this object never saw.
    if (!m_loadError.isEmpty()) {
        if (error)
            *error = m_loadError;
        return false;
    }
    return saveAs(m_path, error);
}

bool IniFile::saveAs(const QString &path, QString *error) const
{
    // A default-constructed IniFile has an empty path, so save() on it always ends here.
    if (path.isEmpty()) {
        if (error)
            *error = u"Er is geen naam voor het instellingenbestand opgegeven."_s;
        return false;
    }
    // Written with those rights from the start: never readable by other accounts, not for a moment.
    return cp1252::writeText(path, toText(), FileRights::OwnerAndGroup, error);
}

} // namespace lx
