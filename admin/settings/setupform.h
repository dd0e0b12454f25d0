#pragma once

#include <QDialog>
#include <QList>

#include <functional>

class QPushButton;

namespace lx::ui {
class THTMLabel;
}

namespace lx::admin {

// One section of the settings hub: its caption, the label's text around its one link, and the
// form the link opens (created, shown modally, freed).
struct TSetUpSection
{
    QString caption;
    QString labelName;
    QString anchor;
    QString sentence; // "%1" is the link
    QString linkText;
    std::function<void(QWidget *owner)> open;
};

const QList<TSetUpSection> &SetUpSections();

// "Instellingen Lexvane": the teacher program's settings pages.
class TSetUpForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSetUpForm(QWidget *parent = nullptr);

    lx::ui::THTMLabel *SectionLabel(const QString &anchor) const;
    void OpenSection(const QString &anchor);

    QPushButton *btClose = nullptr;
};

} // namespace lx::admin
