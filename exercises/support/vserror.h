#pragma once

#include "exercises/support/spellingerror.h"

#include <QDialog>

#include <memory>

class QLabel;
class QTimer;

namespace lx::cells {
class TWordBankCell;
}
namespace lx::db {
class TTable;
}

namespace lx::exercise {

class TClickImage;

// Where the popup serves: in an exercise module, with the teacher's remark tables, or in the
// homework program at home, smaller and with its built-in texts (no database there).
enum class TPopupVariant { Module, Home };

// The built-in explanation of a kind of mistake, as the homework program shows it.
QString BuiltInRemark(TSpellingError kind);

// The small balloon that explains a spelling mistake and shows the typed word with the wrong
// part on yellow.
class TViewSpellingErrorForm : public QDialog
{
    Q_OBJECT
public:
    explicit TViewSpellingErrorForm(QWidget *owner, TPopupVariant variant = TPopupVariant::Module);
    ~TViewSpellingErrorForm() override;

    QString UserStr() const { return FUserStr; }
    void SetUserStr(const QString &value);
    // The explanation: the remark of this very mistake, else of its kind; else the label's text.
    void ChooseRemark(const QString &expected, TSpellingError kind);
    // The popup as a plain message window: the text at the top, no typed word, no mark.
    void ShowAsMessage(const QString &text);
    TPopupVariant Variant() const { return FVariant; }
    void DoorTimerTimer();

    lx::cells::TWordBankCell *TextBalloon = nullptr;
    QLabel *ErrorStrLabel = nullptr;
    QLabel *UserStrLabel = nullptr;
    QLabel *MarkLabel = nullptr;
    QLabel *MetricsLabel = nullptr;
    TClickImage *imArrow = nullptr;
    TClickImage *imExit = nullptr;
    QTimer *DoorTimer = nullptr;
    std::unique_ptr<lx::db::TTable> tbSpelling;
    std::unique_ptr<lx::db::TTable> tbRemarks;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QString FUserStr;
    int FBlinkCount = 0;
    TPopupVariant FVariant;
};

// Shows the popup, owned by the form, with its top-left corner at (x, y) of the form's client area.
void ShowSpellingError(QWidget *form, int x, int y, const QString &marked, const QString &expected,
                       TSpellingError kind, TPopupVariant variant = TPopupVariant::Module);

// Classifies a copy of the typed word and, for a mistake, shows the popup over the form and waits.
TSpellingError CheckSpelling(QWidget *form, int x, int y, const QString &typed, const QString &expected,
                             TPopupVariant variant = TPopupVariant::Module);

// The homework program's message window: the popup at (x, y) of the form with the text.
void ShowMessageWindow(QWidget *form, int x, int y, const QString &text);

} // namespace lx::exercise
