#pragma once

class QDialog;
class QProgressBar;

namespace lx::pupil {

// The post-office pass of the launcher's close: mails the groups' due reports, with the progress
// bar shown below the window while it runs. A failure is shown as "Fout bij het verzenden van
// de e-mail. (...)"; the launcher closes all the same.
void SendDueReportsOnClose(QDialog &form, QProgressBar &pb);

} // namespace lx::pupil
