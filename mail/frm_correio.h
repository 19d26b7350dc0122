#pragma once

// The mailbox: the internal messages addressed to and sent by the logged-in user in three boxes (inbox,
// sent box and bin) over the parts-selection module's message lists. It marks received messages read,
// moves them to the bin and deletes them for good (the rows stay in the table; only the state columns
// change), starts new messages, replies and forwards through the compose window, prints one message and
// opens the mail options. An MDI child of the main window, freed when closed.

#include <QString>
#include <QWidget>
#include <functional>

class QCheckBox;
class QPagedPaintDevice;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class TdmGeral;
class TdmGeralBD;
class TfrmNovaMensagem;
namespace dal {
class TClientDataSet;
class TDataSet;
} // namespace dal

class TfrmCorreio : public QWidget {
    Q_OBJECT
public:
    // Null modules: the program's dmGeral and dmGeralBD.
    explicit TfrmCorreio(QWidget* parent = nullptr, TdmGeral* geral = nullptr, TdmGeralBD* geralBD = nullptr);
    ~TfrmCorreio() override;

    // --- components ---
    QTabWidget* pgcCorreio;
    QWidget *tbsEntrada, *tbsEnviados, *tbsLixeira, *tbsImprimir;
    QTableView *grdEntrada, *grdEnviados, *grdLixeira;
    QPlainTextEdit* mmoMensagem; // the message pane (read-only)
    QPlainTextEdit* mmoImprimir; // the hidden text box that wraps a printed message
    QCheckBox* chkTodasMensagens;
    QPushButton *btnReceber, *btnNova, *btnResponder, *btnEncaminhar, *btnExcluir, *btnImprimir, *btnOpcoes,
        *btnFechar;

    // The sort field given to a box whose data set has no sort fields yet.
    QString CampoIndice;

    // --- handlers ---
    void FormShow();
    void btnReceberClick();
    void pgcCorreioChange();
    // Marks the current received message read when the inbox grid has the keyboard focus.
    void MarcaLida();
    void btnNovaClick();
    void btnResponderClick();
    void btnEncaminharClick();
    void btnExcluirClick();
    void btnImprimirClick();
    void btnOpcoesClick();
    void btnFecharClick();

    // The lines the printed message is cut into (the hidden text box's wrapping at the report's width).
    QStringList LinhasImpressas() const { return linhasImpressas_; }

    // How a printed message is previewed: the default shows a modal print preview whose print button prints
    // the same pages. Tests put a PDF writer in its place. The argument draws every page on a device.
    using TPrevia = std::function<void(QWidget* dono, const std::function<int(QPagedPaintDevice*)>& desenha)>;
    static void SetPrevia(TPrevia previa);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum TCaixa { cxEntrada, cxEnviados, cxLixeira };
    TCaixa CaixaVisivel() const;
    QTableView* GradeDaCaixa(TCaixa caixa) const;
    dal::TClientDataSet* DadosDaCaixa(TCaixa caixa) const;
    QTableView* CriaGrade(const char* nome, dal::TClientDataSet* dados, const QStringList& campos,
                          const QStringList& titulos);
    void AbreUsuarios();
    void AbreCaixa(dal::TClientDataSet* dados);
    void Ordena(dal::TClientDataSet* dados);
    void MostraMensagem();
    // The compose window, given its fields, run modally; OK receives again and refreshes the visible box.
    void Escreve(const QString& para, const QString& assunto, const QString& mensagem);
    // The quote and reply header of a reply or forward of the current row of the data set.
    QString Citacao(dal::TClientDataSet* dados, const QString& textoTeste) const;
    QString NomeUsuario(int usuario) const;
    // Two blank lines, the session user's name and the moment of writing: how a new text begins.
    QString Assinatura() const;
    // "Weekday, date time" of a moment (the weekday in Portuguese).
    static QString DiaEData(double momento, const QString& dataTexto);
    void Fecha();
    // Sets the data set's current row from the grid, or the grid's from the data set's.
    void GradeParaDados(QTableView* grade, int linha);
    void DadosParaGrade();

    TdmGeral* geral_;
    TdmGeralBD* geralBD_;
    bool sincronizando_ = false;
    bool marcando_ = false;
    QStringList linhasImpressas_;
};
