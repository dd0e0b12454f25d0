/*
 * Mails the groups' due reports while the launcher closes. The form grows by the bar's height, and
 * the bar fills the new strip at the bottom and steps once for each group the report form visits.
 * An abort is passed over quietly and any other failure is shown; neither escapes, so the close
 * goes on.
 */
#include "pupil/launcher/postoffice.h"

#include "foundation/reports/makerep.h"
#include "platform/db/table.h"
#include "platform/ui/application.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/messagebox.h"

#include <QDialog>
#include <QProgressBar>

#include <exception>

using namespace Qt::StringLiterals;

namespace lx::pupil {

void SendDueReportsOnClose(QDialog &form, QProgressBar &pb)
{
    lx::ui::Hourglass hourglass;
    try {
        TMakeReportForm reports(&form);
        const int groups = reports.tbPupilMaps->RecordCount();
        form.setFixedSize(form.width(), form.height() + pb.height());
        pb.setGeometry(0, form.height() - pb.height(), form.width(), pb.height());
        // The range starts at 1 and spans at least one step, so an empty groups table still gives
        // the valid range 1 to 1.
        pb.setRange(1, std::max(1, groups));
        pb.setValue(1);
        pb.show();
        form.repaint();
        reports.OnGroupVisited = [&pb](int group) {
            pb.setValue(group);
            pb.repaint();
        };
        reports.SendDueReports();
    } catch (const lx::ui::Abort &) {
        // The mail library's binding has said why nothing was sent.
    } catch (...) {
        lx::ui::error(u"Fout bij het verzenden van de e-mail. (%1)"_s.arg(lx::ui::exceptionText(std::current_exception())),
                      &form);
    }
}

} // namespace lx::pupil
