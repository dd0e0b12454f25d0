#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

class QFont;
class QPainter;
class QWidget;

namespace lx::printing {

// Prints what a panel shows: its visible child controls drawn again on one page of the current
// printer, stretched so that the panel fills the printable page (not uniformly: width to width,
// height to height). No preview.
//
// How the controls are recognised: QLabel (text, or a picture when it holds a pixmap),
// QPlainTextEdit/QTextEdit (multi-line edit), QLineEdit, QComboBox, QTableWidget (string grid:
// the cells it shows; a frame round the grid frames every cell; a TStringGrid's fixed cells are
// filled with its fixed colour), QCheckBox, QGroupBox, TBevel, a plain QFrame (panel; as HLine or
// VLine a line through its middle), QStackedWidget/QTabWidget (notebook: its current page) and
// the word-bank cell. A control's tag is TWordBankCell::Tag() or the widget property "Tag".
// A control is placed by its bounds within its own parent: the controls of a sheet lie directly
// on the printed panel.
class TPrintPage : public QObject
{
public:
    explicit TPrintPage(QObject *owner = nullptr);

    // 0 prints every child; otherwise only children whose tag holds all these bits.
    int PrintTags = 0;
    // Called with each control just before it is drawn.
    std::function<void(QWidget *control)> OnUpdatePrintStatus;
    QPointer<QWidget> Panel;

    // Prints Panel as one job of one page; nothing when Panel is not set. True when the page
    // was handed to the printer (false also when the user cancelled the job).
    bool Print();
    // Draws one control by its kind onto the running job.
    void PrintControl(QWidget *control);

    // The working state of one print.
    double ScaleX = 1;
    double ScaleY = 1;
    int UnitX = 1;
    int UnitY = 1;

private:
    bool passesFilter(const QWidget *child) const;
    void printChildren(const QWidget *container);
    QRect scaledBounds(const QWidget *control) const;
    QRect scaledRect(const QRect &bounds) const;
    QFont scaledFont(const QFont &font) const;
    void printLabel(QWidget *control);
    void printMultiLineEdit(QWidget *control);
    void printLineEdit(QWidget *control);
    void printComboBox(QWidget *control);
    void printGrid(QWidget *control);
    void printCheckBox(QWidget *control);
    void printBevel(QWidget *control);
    void printGroupBox(QWidget *control);
    void printPanel(QWidget *control);
    void printWordBankCell(QWidget *control);
    void resetPen();

    QPainter *m_painter = nullptr;
};

} // namespace lx::printing
