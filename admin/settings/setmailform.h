#pragma once

#include "foundation/settings/shownvalue.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace lx::admin {

struct TMailSettings;

// "Instellingen e-mail": the account with which the post office mails the groups' reports, and
// whether this computer is the post office.
class TSetMailForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSetMailForm(QWidget *parent = nullptr);
    ~TSetMailForm() override;

    void btTestClick();
    void btOKClick();

    QLineEdit *edHost = nullptr;
    QLineEdit *edPort = nullptr;
    QLineEdit *edUserName = nullptr;
    QLineEdit *edPassWord = nullptr;
    QCheckBox *cbVerificatie = nullptr;
    QCheckBox *cbUseAsPostOffice = nullptr;
    QPushButton *btTest = nullptr;
    QPushButton *btHelp = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildForm();
    void ShowSettings();
    void ShowAccount(const TMailSettings &settings);
    TMailSettings EnteredSettings() const;
    // Stores what she changed; false when a field is refused (told, shown as stored now).
    bool SaveMailSettings();
    void TellRefused(const QStringList &captions);

    QString m_lastTestAddress;
    bool m_shown = false;
    // The account as stored when the form last showed it.
    std::unique_ptr<TMailSettings> m_shownAccount;
    // This computer's mark in "lexvane.ini" when the form showed its tick: OK writes a tick she
    // changed, never over another user's change of the mark made since.
    TShownValue<QString, bool> m_shownMark;
};

} // namespace lx::admin
