#pragma once

#include "platform/ui/application.h"

#include <QMainWindow>
#include <QString>

#include <memory>

class QLabel;

namespace lx::db {
class TTable;
}
namespace lx::ui {
class THTMLabel;
}

namespace lx::admin {

// The teacher program's window titles and the titles it gives way to.
inline const QString kTeacherTitle = QStringLiteral("Lexvane leraar");
inline const QString kPupilTitle = QStringLiteral("Lexvane leerling");
inline const QString kMaintenanceTitle = QStringLiteral("Lexvane onderhoud");

// "Lexvane 3": the teacher's start page. Every task is a modal form created on demand, shown and
// freed; the links lead to those tasks and to the suite's other programs. While the window lives
// it holds the product table "gp" open exclusively, so a second teacher program and the database
// assistant see that a teacher is at work.
class TMainFormLXNET : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMainFormLXNET(QWidget *parent = nullptr);
    ~TMainFormLXNET() override;

    // Creates the form with this window as owner, shows it modally and frees it; an error of the
    // form is shown in the application's error box and the window stays.
    template <class TForm>
    void ShowTask()
    {
        lx::ui::runGuarded([this] {
            TForm form(this);
            form.exec();
            return true;
        });
    }

    void RunLink(const QString &label, const QString &href);
    void Oefenen1Click();
    void StartManager();
    void StartCareOverview();
    void StartAssistant();
    void StartHelp();
    void OpenManual();
    void OpenWebPage(const QString &path);
    void AboutClick();

    bool HoldsTeacherLock() const;
    lx::ui::THTMLabel *HtmlLabel(const QString &name) const;

    QLabel *Image1 = nullptr;
    QLabel *lbCS = nullptr;
    lx::ui::THTMLabel *Label17 = nullptr;  // "Ondersteuning"
    lx::ui::THTMLabel *lbUpdates = nullptr;
    lx::ui::THTMLabel *lbInfo = nullptr;
    lx::ui::THTMLabel *Label4 = nullptr;   // "Logbestand"
    lx::ui::THTMLabel *lbClose = nullptr;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void BuildPage();
    void FormCreate();
    void FormActivate();
    void FormDestroy();
    void ReleaseTeacherLock();
    // Without "gp" to itself, this program still holds it shared where it can.
    void HoldGPShared();
    void PostClose();

    std::unique_ptr<lx::db::TTable> tbGP;
    std::unique_ptr<lx::db::TTable> tbGPShared;
    bool m_activating = false;
};

// The maker's web site and mail address of the About box and the links.
inline const QString kMakerSite = QStringLiteral("https://www.quintavo.nl");
inline const QString kMakerMail = QStringLiteral("info@quintavo.nl");

} // namespace lx::admin
