#pragma once

#include <QDialog>

class QLabel;

namespace lx::admin {

// "Over Lexvane 3": version, program folder, the server database in use, and links to the
// maker's site and mail address.
class TAboutForm : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutForm(QWidget *parent = nullptr);

    QLabel *lbVersion = nullptr;
    QLabel *Label9 = nullptr;
    QLabel *lbDatabase = nullptr;
    QLabel *lbHomePage = nullptr;
    QLabel *lbMail = nullptr;
    QLabel *lbMail2 = nullptr;
};

// The version text the About box shows.
QString VersionText();

} // namespace lx::admin
