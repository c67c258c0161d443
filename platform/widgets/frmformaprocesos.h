#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QMenuBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class SClientDataSet;
class SDCOMConnection;
class TDataSource;
class TVNotas;
class TVXDBQbe;
struct TMessage;

// The suite's base process form: the company selector, the connection to the module's
// application server, a general-purpose query, the query-by-example control with its
// permission-bound "Todos" button, the common buttons, the record count and the status
// panel. A module's process form descends from it and fills the working area.
class TFrmFormaProcesos : public QWidget
{
public:
    explicit TFrmFormaProcesos(QWidget *parent = nullptr);
    ~TFrmFormaProcesos() override;

    // The form's start-up, run once by the application object right after construction:
    // FormCreate, then the host's company selected with everything a change of company does
    // (SeleccionarEmpresaInicial).
    void DoCreate();

    // Connects to the session's server, lists the companies and shows the host's company
    // selected. A descendant that replaces it calls it.
    virtual void FormCreate();
    // The company combo box's change: the application object's Tag and CdsGnEmpre take the
    // selected company (Tag 0 and a closed CdsGnEmpre with no selection).
    virtual void cmbEmpresaChange();
    // Keeps the data modules whose reports the form previews.
    void TgAsignarRptPreview(const QList<QObject *> &modules);
    const QList<QPointer<QObject>> &RptPreviewModules() const { return m_previewModules; }
    // Runs a remote function of the server; 0 is success. Connection failures raise.
    int ExecRemoteFunction(const QString &name, const QVariantList &params, QVariantList &results,
                           QString &message);
    // The host's size requests: width and height, in pixels.
    void CambiarTamano(int ancho, int alto);
    void CambiarAltura(int alto);

    // A message posted to the form (TApplication::PostMessage).
    virtual void WndProc(TMessage &message);

    // The selected company's code; -1 with no selection.
    int EmpresaSeleccionada() const;
    // A run needs a company: raises a message saying so when none is selected.
    void VerificarEmpresa() const;

    // --- components ------------------------------------------------------------------
    QMenuBar *MnMnuPrincipal = nullptr;
    QComboBox *cmbEmpresa = nullptr;
    QScrollArea *ScBFrm = nullptr;       // working area; its widget has a vertical layout
    QVBoxLayout *ScBFrmLayout = nullptr;
    QWidget *PnlOkCancel = nullptr;      // button panel, horizontal layout
    QLabel *Panel3 = nullptr;            // status panel
    QLabel *LblRegistros = nullptr;      // record-count display
    TVXDBQbe *VXDBQbe1 = nullptr;
    QPushButton *BitBtnTodos = nullptr;  // permission-bound: every row of the company
    QPushButton *BitBtnAcepta = nullptr;
    QPushButton *BitBtnAyuda = nullptr;
    QPushButton *BitBtnCancela = nullptr;
    SDCOMConnection *DCOMCnction = nullptr;
    SClientDataSet *QryGeneral = nullptr;
    SClientDataSet *CdsGnEmpre = nullptr;   // the selected company's row
    TDataSource *DtsFrm = nullptr;          // the data source of the form's grid
    TVNotas *NotasVorbax = nullptr;
    int HelpContext = 0;

protected:
    bool event(QEvent *event) override;

private:
    void llenarEmpresas();
    // Runs the company change for the company FormCreate selected, so that the first run
    // works on that company's data. With none (the host's company is not in the list) or
    // when the change fails, nothing stays selected; the failure is shown once the event
    // loop runs.
    void SeleccionarEmpresaInicial();
    void deshacerSeleccion();

    std::unique_ptr<SDCOMConnection> m_connection;
    std::unique_ptr<TDataSource> m_dtsFrm;
    SClientDataSet *m_cdsListaEmpresas = nullptr;
    QList<QPointer<QObject>> m_previewModules;
};
