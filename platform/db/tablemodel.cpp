#include "platform/db/tablemodel.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lx::db {
namespace {
constexpr int WindowRows = 100;
// While the server is away a grid tries again, outside any paint, first after two seconds and
// less often the longer it lasts: a server that does not answer at all holds each try up.
constexpr int ReadAgainMs = 2000;
constexpr int ReadAgainMaxMs = 32000;

std::function<void(const QString &)> &failureReport()
{
    static std::function<void(const QString &)> report;
    return report;
}

// A failed read was told, and no read of any grid worked since: the same outage is not told again.
bool failureTold = false;

bool sameRow(const TBookmark &a, const TBookmark &b)
{
    // A bookmark ends with the row's identity.
    return a.isValid() && b.isValid() && a.key.last() == b.key.last();
}
} // namespace

QString TTableModel::RowDeletedText(const QString &caption, bool typed)
{
    const QString gone = u"Een andere gebruiker heeft de rij van tabel %1 intussen verwijderd."_s.arg(caption);
    return typed ? gone + u" Uw wijziging is niet opgeslagen; u ziet de rijen zoals ze nu zijn opgeslagen."_s
                 : gone + u" U ziet de rijen zoals ze nu zijn opgeslagen."_s;
}

void TTableModel::SetReadFailureReport(std::function<void(const QString &message)> report)
{
    failureReport() = std::move(report);
}

TTableModel::TTableModel(TTable *table, QObject *parent)
    : QAbstractTableModel(parent)
    , m_table(table)
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(ReadAgainMs);
    connect(&m_retry, &QTimer::timeout, this, &TTableModel::readAgain);
    connect(table, &TTable::rowsChanged, this, &TTableModel::reload);
    connect(table, &TTable::stateChanged, this, &TTableModel::reload);
    connect(table, &TTable::scrolled, this, &TTableModel::onScrolled);
    connect(table, &TTable::fieldChanged, this, [this](int field) {
        if (!m_table)
            return;
        const int column = int(std::find(m_columns.begin(), m_columns.end(), field) - m_columns.begin());
        // The row whose unposted values the grid shows.
        int row = -1;
        if (m_table->State() == TDataSetState::Insert)
            row = shownCount();
        else if (m_table->State() == TDataSetState::Edit)
            row = editedRow();
        if (column < int(m_columns.size()) && row >= 0)
            emit dataChanged(index(row, column), index(row, column));
    });
    reload();
}

void TTableModel::reload()
{
    if (m_settingData) {
        // What is read from now on is read anew; the view, whose cell editor is still open,
        // hears of it when that editor is closed.
        m_rowCount = -1;
        m_editedRow = -2;
        m_windowStale = true;
        reloadLater();
        return;
    }
    m_reloadQueued = false;
    beginResetModel();
    m_columns.clear();
    const bool active = m_table && m_table->Active();
    if (active) {
        for (int i = 0; i < m_table->FieldCount(); ++i) {
            if (m_table->Fields(i).Visible())
                m_columns.push_back(i);
        }
    }
    m_rowCount = -1;
    m_editedRow = -2;
    if (active) {
        // Read again at the next ask; kept for a server that is away by then.
        m_windowStale = true;
    } else {
        m_window.clear();
        m_marks.clear();
        m_windowStale = false;
        m_heldCount = 0;
        m_heldEditedRow = -1;
    }
    m_away = false;
    m_retry.stop();
    m_retry.setInterval(ReadAgainMs);
    endResetModel();
}

void TTableModel::reloadLater()
{
    if (!m_reloadQueued) {
        m_reloadQueued = true;
        QMetaObject::invokeMethod(this, [this] {
            if (m_reloadQueued)
                reload();
        }, Qt::QueuedConnection);
    }
}

bool TTableModel::ReadForView(const std::function<void()> &read)
{
    return tryRead(read, true);
}

// A read that asked the server and got its answer ends the outage; one the table answered from
// what it knew does not.
bool TTableModel::tryRead(const std::function<void()> &read, bool asksServer)
{
    try {
        read();
        if (asksServer)
            failureTold = false;
        return true;
    } catch (const EDBEngineError &e) {
        tellReadFailure(e.Message());
    } catch (const std::exception &e) {
        tellReadFailure(QString::fromUtf8(e.what()));
    }
    return false;
}

bool TTableModel::readForView(const std::function<void()> &read, bool asksServer) const
{
    if (m_away)
        return false;
    if (tryRead(read, asksServer))
        return true;
    m_away = true;
    m_retry.start();
    return false;
}

void TTableModel::tellReadFailure(const QString &message)
{
    if (failureTold)
        return;
    failureTold = true;
    if (!QCoreApplication::instance()) {
        qWarning("%s", qUtf8Printable(message));
        return;
    }
    // Told after the paint that asked, from the event loop: a box opened within the paint would
    // take the keys typed meanwhile and leave the grid half painted.
    QTimer::singleShot(0, QCoreApplication::instance(), [message] {
        if (failureReport())
            failureReport()(message);
        else
            qWarning("%s", qUtf8Printable(message));
    });
}

// Outside any paint: when the server answers again, the grid is told what changed and reads
// its rows anew.
void TTableModel::readAgain()
{
    m_away = false;
    if (!m_table || !m_table->Active())
        return;
    m_retry.setInterval(std::min(m_retry.interval() * 2, ReadAgainMaxMs));
    int count = -1;
    // A row first, so that the count too comes from the server and not from what the table knew.
    if (!readForView([&] {
            m_table->ReadRows(0, 1);
            count = m_table->RecordCount();
        }))
        return;
    m_retry.setInterval(ReadAgainMs);
    if (count != shownCount()) {
        // Rows came or went meanwhile: shown anew, as after any change of the table.
        reload();
        return;
    }
    m_rowCount = m_heldCount = count;
    m_windowStale = true;
    m_editedRow = -2;
    if (count > 0 && !m_columns.empty())
        emit dataChanged(index(0, 0), index(count - 1, int(m_columns.size()) - 1));
}

void TTableModel::onScrolled()
{
    // The move itself is done; a grid that cannot read where it went keeps its selection.
    int row = -1;
    if (ReadForView([&] { row = currentRow(); }))
        emit currentRowChanged(row);
}

int TTableModel::fieldIndexOfColumn(int column) const
{
    return column >= 0 && column < int(m_columns.size()) ? m_columns[column] : -1;
}

int TTableModel::columnOfField(const QString &fieldName) const
{
    if (!m_table)
        return -1;
    TField *field = m_table->FindField(fieldName);
    if (!field)
        return -1;
    auto it = std::find(m_columns.begin(), m_columns.end(), field->Index());
    return it == m_columns.end() ? -1 : int(it - m_columns.begin());
}

int TTableModel::currentRow()
{
    if (!m_table || !m_table->Active())
        return -1;
    return cursorPlace();
}

int TTableModel::cursorPlace() const
{
    const int recNo = m_table->RecNo();
    if (recNo <= 0)
        return -1;
    // Rows another user added or deleted above it since the grid read its rows do not move it
    // there: the grid's place of the row is where the grid shows it.
    if (!m_windowStale && !m_marks.empty()) {
        const TBookmark current = m_table->GetBookmark();
        for (size_t i = 0; i < m_marks.size(); ++i) {
            if (sameRow(m_marks[i], current))
                return m_windowStart + int(i);
        }
    }
    return recNo - 1;
}

bool TTableModel::setCurrentRow(int row)
{
    return moveTo(row);
}

bool TTableModel::moveTo(int row)
{
    if (!m_table || !m_table->Active() || row < 0)
        return false;
    const TBookmark *shown = markAt(row);
    return goTo(shown ? *shown : TBookmark{});
}

bool TTableModel::goTo(const TBookmark &shown)
{
    const TBookmark mark = shown; // a copy: the post of a row in edit reads the window again
    if (mark.isValid() && m_table->BookmarkValid(mark)) {
        m_table->GotoBookmark(mark);
        return true;
    }
    // The row the grid showed is gone meanwhile (another user deleted it): no other row in its
    // place becomes current, and the grid shows what is stored now, once the view is done with
    // the click or key that asked.
    reloadLater();
    return false;
}

// The place of the row in edit, read once per edit.
int TTableModel::editedRow() const
{
    if (m_editedRow == -2)
        readForView([this] { m_editedRow = m_heldEditedRow = cursorPlace(); });
    return m_editedRow != -2 ? m_editedRow : m_heldEditedRow;
}

int TTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_table || !m_table->Active())
        return 0;
    if (m_rowCount < 0)
        readForView([this] { m_rowCount = m_heldCount = m_table->RecordCount(); }, false);
    // A row being added shows at the end until it is posted.
    return shownCount() + (m_table->State() == TDataSetState::Insert ? 1 : 0);
}

int TTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

const QVariantList *TTableModel::rowAt(int row) const
{
    if (m_windowStale || row < m_windowStart || row >= m_windowStart + int(m_window.size())) {
        const int start = std::max(0, row - WindowRows / 2);
        std::vector<QVariantList> rows;
        std::vector<TBookmark> marks;
        // A failed read leaves the rows read before in place.
        if (readForView([&] { rows = m_table->ReadRows(start, WindowRows, marks); })) {
            m_windowStart = start;
            m_window = std::move(rows);
            m_marks = std::move(marks);
            m_windowStale = false;
        }
    }
    const int at = row - m_windowStart;
    return at >= 0 && at < int(m_window.size()) ? &m_window[at] : nullptr;
}

const TBookmark *TTableModel::markAt(int row) const
{
    if (row < 0 || !rowAt(row))
        return nullptr;
    const int at = row - m_windowStart;
    return at >= 0 && at < int(m_marks.size()) ? &m_marks[at] : nullptr;
}

QVariant TTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_table || !m_table->Active() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const int field = fieldIndexOfColumn(index.column());
    if (field < 0)
        return {};
    TTable &t = *m_table;
    // The row being edited shows its unposted values.
    if (t.State() == TDataSetState::Insert && index.row() == shownCount())
        return role == Qt::EditRole ? t.Fields(field).Value() : QVariant(t.Fields(field).AsString());
    if (t.State() == TDataSetState::Edit && index.row() == editedRow())
        return role == Qt::EditRole ? t.Fields(field).Value() : QVariant(t.Fields(field).AsString());
    const QVariantList *values = rowAt(index.row());
    if (!values || field >= values->size())
        return {};
    const QVariant &v = values->at(field);
    if (role == Qt::EditRole)
        return v;
    switch (t.Fields(field).DataType()) {
    case TFieldType::Boolean: return v.isValid() ? QVariant(v.toBool() ? QStringLiteral("Ja") : QStringLiteral("Nee")) : QVariant();
    case TFieldType::Blob:
    case TFieldType::Graphic: return v.isValid() ? QVariant(QStringLiteral("(gegevens)")) : QVariant();
    default: return v;
    }
}

QVariant TTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || !m_table || !m_table->Active())
        return QAbstractTableModel::headerData(section, orientation, role);
    const int field = fieldIndexOfColumn(section);
    if (field < 0 || m_table->Fields(field).DisplayLabel().isEmpty())
        return {};
    return m_table->Fields(field).DisplayLabel();
}

Qt::ItemFlags TTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_table && m_table->Active() && !m_table->ReadOnly()) {
        const int field = fieldIndexOfColumn(index.column());
        if (field >= 0 && !m_table->Fields(field).Calculated() && m_table->Fields(field).DataType() != TFieldType::AutoInc)
            f |= Qt::ItemIsEditable;
    }
    return f;
}

bool TTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    TTable &t = *m_table;
    const int field = fieldIndexOfColumn(index.column());
    const bool wasSetting = m_settingData;
    m_settingData = true;
    const auto done = qScopeGuard([&] { m_settingData = wasSetting; });
    // The row the grid shows there, known by its key: not whatever row stands at that place now.
    TBookmark mark;
    const bool adding = t.State() == TDataSetState::Insert;
    if (!adding) {
        if (const TBookmark *shownMark = markAt(index.row()))
            mark = *shownMark;
    }
    const QVariant shown = data(index, Qt::EditRole);
    // The row in edit, or being added, is held already; another row in edit is stored first.
    const bool held = adding || (t.State() == TDataSetState::Edit && sameRow(mark, t.GetBookmark()));
    if (!held) {
        // A row deleted since the grid showed it is not edited: no other row in its place, nor a
        // new one.
        if (!goTo(mark))
            throw EDBEngineError(ErrorCodes::RecordMissing, RowDeletedText(t.Caption(), true), t.TableName());
        // The edit reads the row again: what was typed over a value another user has stored since
        // the grid showed it is not stored over that change.
        t.Edit();
        const QVariant stored = t.Fields(field).Value();
        if (shown != stored && shown.toString() != stored.toString()) {
            t.Fields(field).SetValue(value);
            t.RefuseChangedSinceShown();
        }
    }
    t.Fields(field).SetValue(value);
    if (!m_keepsRowInEdit)
        t.Post();
    return true;
}

} // namespace lx::db
