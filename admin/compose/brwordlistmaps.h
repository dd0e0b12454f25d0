#pragma once

#include "admin/widgets/contentgrid.h"

#include <QDate>
#include <QStringList>

namespace lx::admin {

// "Woordenlijstmappen": the teacher's word-list folders, each opened in its lists window.
class TBrWordListMapsForm : public TContentForm
{
    Q_OBJECT
public:
    explicit TBrWordListMapsForm(QWidget *parent = nullptr);
    ~TBrWordListMapsForm() override;

    void EditFolder();
    void PrintFolder();

    QPushButton *btEdit = nullptr;
    QPushButton *btPrint = nullptr;

    void done(int result) override;

protected:
    void DeleteRow() override;

private:
    int CurrentMapNo() const;
    QString CurrentName() const;
};

// The lines of a word-list folder's printed overview, on a date.
QStringList WordListOverviewLines(int wordListMapNo, const QString &mapName, const QDate &date);

} // namespace lx::admin
