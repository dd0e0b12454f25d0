#pragma once

#include "foundation/print/xrtf.h"
#include "platform/text/replacingfile.h"

#include <QObject>
#include <QString>

#include <memory>

class QTextEdit;

namespace lx::printing {

// Builds a report as rich text in its own hidden rich-text control, piece by piece, and saves
// or prints it. To begin a new report, clear RichEdit().
class TMakeRTF : public QObject
{
public:
    explicit TMakeRTF(QObject *owner = nullptr);
    ~TMakeRTF() override;

    QTextEdit *RichEdit() const { return m_richEdit.get(); }

    void SetTabs(const QList<int> &positions);
    void AppendText(const QString &text);
    void AppendStyled(const QString &text, TFontStyles style);
    void AppendLine(const QString &text);
    void AppendStyledLine(const QString &text, TFontStyles style);
    // As xrtf::SetFont, but a colour of 0 keeps the current colour.
    void SetFont(const QString &name, int size, lx::ui::TColor color, int charset);

    // Writes the report as RTF, for its owner and group only (reports hold pupils' names and
    // results); a file that cannot be written throws lx::ui::UserError. A temporary file of the
    // program's own is not waited for on disk.
    void SaveToFile(const QString &fileName, lx::Durability durability = lx::Durability::OnDisk) const;
    // Writes "temp.rtf" in the program's temporary folder and returns its full name.
    QString SaveToTempFile() const;
    // Prints the report on the current printer with this title in the print queue.
    void Print(const QString &title) const;

private:
    std::unique_ptr<QTextEdit> m_richEdit;
};

} // namespace lx::printing
