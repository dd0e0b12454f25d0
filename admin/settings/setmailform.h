#pragma once

#include <QDialog>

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
    TMailSettings EnteredSettings() const;
    void SaveMailSettings();

    QString m_lastTestAddress;
    bool m_shown = false;
};

} // namespace lx::admin
