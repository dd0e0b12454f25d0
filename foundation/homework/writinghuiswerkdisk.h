#pragma once

#include "foundation/homework/stickwriter.h"

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;

// The progress window both stick writers show while they write: what they are doing and how far
// they are. It repaints after every step, as the writer works on the one thread.
class TWritingHuiswerkdiskForm : public QDialog, public StickWriter::TProgress
{
    Q_OBJECT
public:
    explicit TWritingHuiswerkdiskForm(QWidget *owner = nullptr);

    void SetActivity(const QString &text) override;
    void SetProgress(int value) override;
    void FileDone(const QString &name) override;

    QLabel *lbActivity = nullptr;
    QProgressBar *Gauge = nullptr;
};

namespace StickWriter {

// Writes a homework stick for one pupil on the drive, as both writers do: a stick that names
// another product is left untouched (the pupil's writer, byPupil, says so); before a stick of
// another pupil or a stick with results is overwritten the user is asked (the teacher with "u",
// the pupil with "je"); then the folder is written under the progress window and "De huiswerk
// usb-stick is klaar" follows, or the error box says which step failed. While one writer writes,
// a second start is refused. True when the stick was written.
bool RunWriter(QWidget *owner, const QString &drive, const TStickContent &content, const TProgressSteps &steps,
               bool byPupil);

// Whether a writer is writing now.
bool Writing();

// Told with the file's name each time the progress window hears that a writer is done with a
// file (written beside its name, put in its place, removed): tests take the stick's image at
// every step of a real make. Empty: nobody is told.
using TStepWatch = std::function<void(const QString &name)>;
void SetStepWatch(TStepWatch watch);

} // namespace StickWriter
