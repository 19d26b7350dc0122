#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "components/cx_grid_style.h"
#include "components/cx_grid_view.h"

class QTabWidget;
class TcxGridDBChartView;
namespace dal {
class TClientDataSet;
class TSQLConnection;
class TSQLDataSet;
} // namespace dal
namespace cnx {
class TdmConexaoServerClient;
}

enum TcxGridDetailTabsPosition { dtpNone, dtpTop, dtpLeft };

// The rich grid of the consultation screens: levels of table, banded table and chart views, the fixed named
// styles (title, group, line, totals, chart legend, zebra, normal), zebra rows, each view's design layout
// kept in memory as its default, and the user's saved configurations of a view in GER_GRID_USUARIO (the
// view's own layout followed by a tagged text of the colour settings). Each view takes the user's default
// configuration (counter 0) at its first painting. Every operation catches its errors and shows them in the
// error dialog; nothing propagates.
class TcxDBGridZubo : public QWidget {
    Q_OBJECT
public:
    explicit TcxDBGridZubo(QWidget* parent = nullptr, const QString& name = QString());
    ~TcxDBGridZubo() override;

    // --- levels and views ---
    // A root level showing the view (the grid takes the view as its child); the first one is active.
    TcxGridLevel* AddLevel(TcxCustomGridView* view, const QString& caption = QString());
    // A detail level under a master level: its view is the pattern of the detail shown under each master row.
    TcxGridLevel* AddDetailLevel(TcxGridLevel* master, TcxCustomGridView* view, const QString& caption = QString());
    QList<TcxGridLevel*> Levels() const { return levels_; }
    TcxCustomGridView* ActiveView() const;
    int ActiveLevelIndex() const;
    void SetActiveLevel(int index);
    TcxGridDetailTabsPosition DetailTabsPosition() const { return tabsPosition_; }
    void SetDetailTabsPosition(TcxGridDetailTabsPosition position);
    QTabWidget* Tabs() const { return tabs_; }

    // --- published properties ---
    int Usuario = 0;
    int Contador = 0;
    int Idioma = 1;
    QPointer<dal::TSQLConnection> SQLConnection;
    QString Tecnologia;  // "DATASNAP" takes the remote road; the unit-wide technology by default
    QPointer<QObject> RemoteServer;
    bool Zebrar() const { return zebrar_; }
    void SetZebrar(bool value) { AjustaZebra(value); }
    QString ArqExcelExporta;
    QString ArqHTMLExporta;
    std::function<void(TcxDBGridZubo* Sender)> AfterRestore;

    // The owner form's name (the window that holds the grid unless set).
    QString NomeFormPai() const;
    void SetNomeFormPai(const QString& name) { nomeFormPai_ = name; }
    QWidget* FormPai() const { return window(); }
    bool RestauraConfig = true;

    // --- components and state ---
    dal::TSQLDataSet* sdsAux;
    dal::TClientDataSet* fcdsDBGridZubo;
    cnx::TdmConexaoServerClient* fConexaoSC = nullptr;
    QString sPvConfiguracoes;
    QStringList sPvListaAbasCriadas;
    TcxStyle *cxEstiloTitulo, *cxEstiloGrupo, *cxEstiloLinha, *cxEstiloTotalTitulo, *cxEstiloGraficoLegenda,
        *cxEstiloZebrado, *cxEstiloNormal;

    // --- configurations ---
    bool RestauraPadraoGrid();
    bool GravaPadraoGrid(bool bLcSomenteUpdate);
    void RestauraConfiguracaoPadrao();
    void LimpaConfiguracao();
    void SetarVariaveisPadrao();
    void AjustaPropriedadesDefault(bool bLcReiniciaCores);
    QString ObtemTagConfiguracao(const QString& StrStream, const QString& sLcTagIni) const;
    QString StringConfigAuxiliar() const;
    void AfterRestoreConf();
    void AjustaZebra(bool Value);
    void SetarPadraoGraficoZubo(TcxGridDBChartView* grafico);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<TcxCustomGridView*> AllViews() const;
    void ApplyStyles(TcxCustomGridView* view);
    void ApplyConfiguration(TcxCustomGridView* view, const QByteArray& configuracao);
    void RestoreDesignLayout(TcxCustomGridView* view, const QString& stream);
    void ShowError(const QString& portugues, const QString& espanhol, const QString& message) const;
    QWidget* PaintSurface(TcxCustomGridView* view) const;
    bool ReadConfiguration(const QString& unit, const QString& grid, QByteArray& configuracao, bool& found);
    void WriteConfiguration(const QString& unit, const QString& grid, const QString& descricao,
                            const QByteArray& configuracao, bool somenteUpdate);

    QTabWidget* tabs_;
    QList<TcxGridLevel*> levels_;
    TcxGridDetailTabsPosition tabsPosition_ = dtpNone;
    bool zebrar_ = false;
    bool restorePending_ = false;
    QString nomeFormPai_;
};
