// Ranges, filters and the master/detail link: which rows the cursor sees.

#include "platform/db/table_p.h"

#include <QRegularExpression>

namespace lx::db {

// Parses "name op value [and name op value ...]" into a Cond with one parameter per comparison. A
// value is a quoted string with '' for a quote (so 'a''b' gives a'b), a number with a point or
// comma, or a bare word. Names must be stored fields. Empty text, "or", or anything unmatched
// throws the InvalidRequest error.
Cond TTable::Impl::parseFilter(const QString &text) const
{
    static const QRegularExpression token(
        uR"(\s*(?:([A-Za-z_][A-Za-z0-9_]*)|('(?:[^']|'')*')|(-?\d+(?:[.,]\d+)?)|(<>|<=|>=|=|<|>))\s*)"_s);
    Cond c;
    int at = 0;
    const auto bad = [&]() -> EDBEngineError {
        return EDBEngineError(ErrorCodes::InvalidRequest,
                              u"Het filter \"%1\" van tabel %2 is niet te lezen."_s.arg(text, label()), tableName);
    };
    auto next = [&](QRegularExpressionMatch &m) {
        if (at >= text.size())
            return false;
        // The match is anchored at the current offset, so no unreadable text can be skipped
        // between tokens.
        m = token.match(text, at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch())
            throw bad();
        at = int(m.capturedEnd());
        return true;
    };
    while (true) {
        QRegularExpressionMatch name, op, value;
        if (!next(name) || name.captured(1).isEmpty())
            throw bad();
        if (!next(op) || op.captured(4).isEmpty())
            throw bad();
        if (!next(value) || (value.captured(2).isEmpty() && value.captured(3).isEmpty() && value.captured(1).isEmpty()))
            throw bad();
        const int i = fieldIndex(name.captured(1));
        if (i < 0 || i >= storedCount)
            throw bad();
        const TFieldDef &f = def.fields.at(i);
        QVariant v;
        if (!value.captured(2).isEmpty())
            v = value.captured(2).mid(1, value.captured(2).size() - 2).replace(u"''"_s, u"'"_s);
        else if (!value.captured(3).isEmpty())
            v = value.captured(3);
        else
            v = value.captured(1); // true / false
        // The column name comes from the field definition, and the value is bound through bound()
        // as a parameter, not spliced into the SQL.
        c.add(quoteIdent(f.name) + u' ' + op.captured(4) + u" ?"_s, {bound(f, v)});
        if (at >= text.size())
            break;
        QRegularExpressionMatch conj;
        if (!next(conj) || conj.captured(1).compare(u"and"_s, Qt::CaseInsensitive) != 0)
            throw bad();
    }
    return c;
}

// The change runs first. If it throws, for instance on an unreadable filter, pending is not set
// and nothing is notified. Otherwise the next settle reads the first page under the new limits.
void TTable::Impl::limitsChanged(const std::function<void()> &change)
{
    checkBrowseMode();
    if (change)
        change();
    // Read when the position is next needed, as after a move of the master.
    pending = true;
    freshFirst = false;
    notifyRows();
    notifyScroll();
}

void TTable::SetRange(const QVariantList &startValues, const QVariantList &endValues)
{
    d->limitsChanged([&] {
        d->checkKeyCount(startValues);
        d->checkKeyCount(endValues);
        d->hasRange = true;
        d->rangeStart = startValues;
        d->rangeEnd = endValues;
    });
}

void TTable::CancelRange()
{
    d->hasRange = false;
    d->rangeStart.clear();
    d->rangeEnd.clear();
    if (Active())
        d->limitsChanged();
}

void TTable::SetFilter(const QString &filter)
{
    // The filter is parsed only while it takes effect. In every other case only the text is kept,
    // and SetFiltered(true) parses it later. Parsing comes before the assignments, so a bad filter
    // leaves the old text and condition in place.
    if (Active() && d->filtered) {
        d->limitsChanged([&] {
            const Cond parsed = filter.trimmed().isEmpty() ? Cond() : d->parseFilter(filter);
            d->filterText = filter;
            d->filterCond = parsed;
        });
        return;
    }
    d->filterText = filter;
    d->filterCond = Cond();
}

void TTable::SetFiltered(bool filtered)
{
    if (!Active()) {
        d->filtered = filtered;
        return;
    }
    d->limitsChanged([&] {
        if (filtered)
            d->filterCond = d->filterText.trimmed().isEmpty() ? Cond() : d->parseFilter(d->filterText);
        d->filtered = filtered;
    });
}

void TTable::SetMasterSource(TTable *master)
{
    // Old connections are dropped first, so a former master no longer moves this table.
    for (const auto &c : std::as_const(d->masterLinks))
        disconnect(c);
    d->masterLinks.clear();
    d->master = master;
    if (master) {
        d->masterLinks << connect(master, &TTable::scrolled, this, [this] { masterMoved(); });
        d->masterLinks << connect(master, &TTable::rowsChanged, this, [this] { masterMoved(); });
        // When the master is destroyed, the link is cleared so limits() and masterMoved no longer
        // use it.
        d->masterLinks << connect(master, &QObject::destroyed, this, [this] {
            d->master = nullptr;
            d->masterLinks.clear();
        });
    }
    if (Active())
        d->limitsChanged();
}

void TTable::SetMasterFields(const QString &fields)
{
    d->masterFields = fields;
    if (Active() && d->master)
        d->limitsChanged();
}

void TTable::masterMoved()
{
    // Master moves are ignored while the master's controls are disabled. Otherwise this behaves
    // like limitsChanged without a change: the page is read again when next needed.
    if (!Active() || d->master->ControlsDisabled())
        return;
    d->checkBrowseMode();
    d->pending = true;
    d->freshFirst = false;
    d->notifyRows();
    d->notifyScroll();
}

} // namespace lx::db
