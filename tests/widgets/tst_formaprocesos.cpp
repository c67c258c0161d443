/*
 * Drives a TFrmFormaProcesos through start-up, company choice, resizing, a remote call, posted
 * messages and closing. Session globals such as gStParEmp and gStAliasCnx are set before DoCreate,
 * because that call opens the connection, fills the company combo box and selects the host's
 * company. From then on the selection shows in two places the tests compare: Application()->Tag
 * holds the company code, and CdsGnEmpre holds that company's row or is closed when nothing is
 * selected.
 */
#include "demosession.h"
#include "exceptions.h"
#include "field.h"
#include "frmformaprocesos.h"
#include "messageevent.h"
#include "sclientdataset.h"
#include "sdcomconnection.h"
#include "vnotas.h"
#include "vxdbqbe.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// TEST_F takes the suite name from the fixture class, so this empty subclass names the suite while
// the behaviour stays in DemoSession.
class FormaProcesos : public DemoSession
{
};

// Chooses a company as the user does: the combo box reports the choice as activated.
void choose(TFrmFormaProcesos &form, int index)
{
    form.cmbEmpresa->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, so the signal is sent by hand. It also goes out
    // when the index is unchanged, which the repeated choice further down relies on.
    emit form.cmbEmpresa->activated(index);
}

class MessageForm : public TFrmFormaProcesos
{
public:
    QVector<unsigned> received;
    // The base handler is not called, so a message is recorded in order of arrival and nothing
    // else happens to it.
    void WndProc(TMessage &message) override { received.append(message.Msg); }
};

} // namespace

TEST_F(FormaProcesos, StartUpListsTheCompaniesAndSelectsTheHostsOne)
{
    gStParEmp = QStringLiteral("2");
    TFrmFormaProcesos form;
    form.DoCreate();
    ASSERT_EQ(form.cmbEmpresa->count(), 2);
    EXPECT_EQ(form.cmbEmpresa->itemText(0), QStringLiteral("1"));
    EXPECT_EQ(form.cmbEmpresa->itemText(1), QStringLiteral("2"));
    EXPECT_EQ(form.cmbEmpresa->currentText(), QStringLiteral("2"));
    // The tag carries the company code and not the combo index: "2" sits at index 1, yet the tag
    // is 2.
    EXPECT_EQ(Application()->Tag, 2);
    EXPECT_TRUE(form.DCOMCnction->Connected());
    // Selected as a change selects it: the company row is there for the first run.
    ASSERT_TRUE(form.CdsGnEmpre->Active());
    EXPECT_EQ(form.CdsGnEmpre->FieldByName(QStringLiteral("COD_EMPR")).AsInteger(), 2);
    EXPECT_FALSE(form.VXDBQbe1->isEnabled());         // until a form grants the permission
    EXPECT_FALSE(form.BitBtnTodos->isEnabled());
    EXPECT_EQ(form.DCOMCnction->ServerName, gStServerName);
}

TEST_F(FormaProcesos, AnUnknownHostCompanyLeavesNothingSelected)
{
    gStParEmp = QStringLiteral("77");
    // Starts from a non-zero value, so the 0 expected below proves that start-up cleared the tag.
    Application()->Tag = 5;
    TFrmFormaProcesos form;
    form.DoCreate();
    EXPECT_EQ(form.cmbEmpresa->currentIndex(), -1);
    EXPECT_EQ(form.EmpresaSeleccionada(), -1);
    EXPECT_EQ(Application()->Tag, 0);
    EXPECT_FALSE(form.CdsGnEmpre->Active());
    // A run asks for a company in so many words.
    try {
        form.VerificarEmpresa();
        // Records a failure without throwing, so a missing refusal cannot land in the catch block.
        ADD_FAILURE() << "no company, no refusal";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("No hay una empresa seleccionada")))
            << e.Message().toStdString();
    }
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(FormaProcesos, CompanyChangeSetsTagAndTheCompanyRow)
{
    TFrmFormaProcesos form;
    form.DoCreate();
    choose(form, 1);
    EXPECT_EQ(Application()->Tag, 2);
    ASSERT_TRUE(form.CdsGnEmpre->Active());
    EXPECT_EQ(form.CdsGnEmpre->RecordCount(), 1);
    EXPECT_EQ(form.CdsGnEmpre->FieldByName(QStringLiteral("COD_EMPR")).AsInteger(), 2);
    EXPECT_EQ(form.CdsGnEmpre->FieldByName(QStringLiteral("NOM_EMPR")).AsString(),
              QStringLiteral("COMERCIALIZADORA DEL CARIBE LTDA."));
    for (const char *name : {"INI_EMPR", "BMP_REPO", "NIT_EMPR", "PAI_EMPR"})
        EXPECT_NE(form.CdsGnEmpre->FindField(QString::fromLatin1(name)), nullptr) << name;

    // Choosing the shown company again is a change too.
    Application()->Tag = 0;
    // The index is already 1 and the tag was just zeroed, so only the activated signal can bring
    // the 2 back.
    choose(form, 1);
    EXPECT_EQ(Application()->Tag, 2);

    choose(form, 0);
    EXPECT_EQ(Application()->Tag, 1);
    EXPECT_EQ(form.CdsGnEmpre->FieldByName(QStringLiteral("NIT_EMPR")).AsString(),
              QStringLiteral("900.123.456-7"));

    // A selection cleared from code emits no activated, hence the direct call to the change
    // handler.
    form.cmbEmpresa->setCurrentIndex(-1);
    form.cmbEmpresaChange();
    EXPECT_EQ(Application()->Tag, 0);
    EXPECT_FALSE(form.CdsGnEmpre->Active());
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(FormaProcesos, ABadConnectionFailsTheStartUpWithoutThePassword)
{
    // The folder does not exist either, so SQLite cannot simply create an empty database at this
    // path.
    gStAliasCnx = QStringLiteral("/no/such/vorbax.sqlite");
    gStParPas = QStringLiteral("s3creta");
    TFrmFormaProcesos form;
    try {
        form.DoCreate();
        FAIL() << "the start-up should fail";
    } catch (const Exception &e) {
        EXPECT_FALSE(e.Message().isEmpty());
        EXPECT_FALSE(e.Message().contains(QStringLiteral("s3creta")));
    }
}

TEST_F(FormaProcesos, ResizeRequestsKeepTheirOrder)
{
    TFrmFormaProcesos form;
    form.CambiarTamano(640, 480);
    EXPECT_EQ(form.size(), QSize(640, 480));
    // Only the height changes; the width of 640 from the previous request has to survive.
    form.CambiarAltura(300);
    EXPECT_EQ(form.size(), QSize(640, 300));
    // For a negative width the test pins only that the height is applied and the width does not
    // end up below zero.
    form.CambiarTamano(-5, 200);
    EXPECT_EQ(form.height(), 200);
    EXPECT_GE(form.width(), 0);
}

TEST_F(FormaProcesos, RemoteFunctionsRunOnTheFormsServer)
{
    TFrmFormaProcesos form;
    form.DoCreate();
    QVariantList results;
    QString message;
    const QDateTime hired(QDate(2021, 3, 1), QTime(0, 0));
    const QDateTime left(QDate(2026, 12, 15), QTime(0, 0));
    const int answer = form.ExecRemoteFunction(
        QStringLiteral("PNmDiasTrabajados"),
        {left, QString(), hired, left, 1, 1144056789.0, QStringLiteral("CT-000101")}, results,
        message);
    EXPECT_EQ(answer, 0) << message.toStdString();
    // Fatal on a mismatch, because the next line indexes into the list.
    ASSERT_EQ(results.size(), 2);
    EXPECT_GT(results[0].toDouble(), 0.0);
}

TEST_F(FormaProcesos, PostedMessagesReachTheFormsHandler)
{
    MessageForm form;
    Application()->PostMessage(&form, WM_USER + 100, 0, 0);
    // Posting only queues the message; delivery waits for ProcessMessages.
    EXPECT_TRUE(form.received.isEmpty());
    Application()->ProcessMessages();
    ASSERT_EQ(form.received.size(), 1);
    EXPECT_EQ(form.received[0], WM_USER + 100);
}

TEST_F(FormaProcesos, TheCancelButtonClosesTheForm)
{
    TFrmFormaProcesos form;
    form.show();
    ASSERT_TRUE(form.isVisible());
    QTest::mouseClick(form.BitBtnCancela, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
}
