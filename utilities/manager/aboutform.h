#pragma once

#include <QDialog>

namespace Zandor {

// "Informatie Zandor Software Centrale Database": the version and where to get help.
class TAboutForm : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutForm(QWidget *parent = nullptr);
};

} // namespace Zandor
