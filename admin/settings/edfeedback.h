#pragma once

#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace lx::admin {

// One text of REMARKS the teacher writes: a spelling rule (1000 to 1042) or a general mistake
// kind (1 to 5), with the page it stands on and the label above its edit.
struct TRemarkText
{
    int remark;
    QString page;
    QString label; // HTML for the rules, plain for the mistake kinds
};

const QList<TRemarkText> &RemarkTexts();

// The RemarkStr of every REMARKS row, by Remark.
QMap<int, QString> ReadRemarks();
// Posts the texts the teacher changed from what was read (`read`, as ReadRemarks gave it) into
// their rows one by one and flushes; a key without a row gets one, so a text the teacher typed is
// never dropped. A row another user changed since it was read is not written over: its key is
// returned. Other rows stay as they are.
QList<int> WriteRemarks(const QMap<int, QString> &texts, const QMap<int, QString> &read);

// "Reacties op spellingsfouten": the remark the spelling-error popup shows for each rule and
// each mistake kind.
class TEdFeedbackForm : public QDialog
{
    Q_OBJECT
public:
    explicit TEdFeedbackForm(QWidget *parent = nullptr);

    // The edit whose Tag is the remark; nullptr when there is none.
    QLineEdit *EditOf(int remark) const;
    void btOKClick();

    QTabWidget *PageControl1 = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildForm();
    void ShowRemarks();

    QMap<int, QLineEdit *> m_edits;
    QMap<int, QString> m_read; // the texts as stored when they were shown
    bool m_shown = false;
};

} // namespace lx::admin
