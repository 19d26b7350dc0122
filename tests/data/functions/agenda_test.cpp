// The filters of scheduled reports: saving a filter panel into GER_AGENDAMENTO, restoring it, and moving
// its dates on by the period code.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include "platform/rtl/clock.h"
#include "tests/data/functions/controles_teste.h"
#include "tests/data/functions/fixture.h"

using rtl::TDateTime;

namespace {

// Creates the widget under the given parent, so it is deleted with that parent, and names it,
// because the filter code reaches controls only by their object names.
template <class T> T* Novo(QWidget* pai, const char* nome) {
    auto* w = new T(pai);
    w->setObjectName(nome);
    return w;
}

// With the minimum date at 1900-01-01 and a special value text of " ", a picker set to its minimum
// shows blank, so each picker starts out empty.
QDateEdit* Seletor(QWidget* pai, const char* nome) {
    auto* d = Novo<QDateEdit>(pai, nome);
    d->setMinimumDate(QDate(1900, 1, 1));
    d->setSpecialValueText(" ");
    d->setDate(d->minimumDate());
    return d;
}

// A report screen with a filter panel holding a control of every kind the filters know.
struct Tela {
    QWidget form;
    // Members are initialized in the order they are declared, so form must come before pnl and pnl
    // before its children; btnExecutar hangs off form directly and lies outside the filter panel.
    QWidget* pnl = Novo<QWidget>(&form, "pnlFiltros");
    QLineEdit* edtCliente = Novo<QLineEdit>(pnl, "edtCliente");
    QCheckBox* chkAtivo = Novo<QCheckBox>(pnl, "chkAtivo");
    QDateEdit* dtpDataIni = Seletor(pnl, "dtpDataIni");
    TcxDateEdit* cedData = Novo<TcxDateEdit>(pnl, "cedData");
    QComboBox* cboTipo = Novo<QComboBox>(pnl, "cboTipo");
    QComboBox* cbxTexto = Novo<QComboBox>(pnl, "cbxTexto");
    QRadioButton* rbSim = Novo<QRadioButton>(pnl, "rbSim");
    QSpinBox* speQtd = Novo<QSpinBox>(pnl, "speQtd");
    QPlainTextEdit* memObs = Novo<QPlainTextEdit>(pnl, "memObs");
    QListWidget* lstItens = Novo<QListWidget>(pnl, "lstItens");
    QListWidget* chlOpcoes = Novo<QListWidget>(pnl, "chlOpcoes");
    TMesAnoEdit* meaMes = Novo<TMesAnoEdit>(pnl, "meaMes");
    TEditSelRegistro* edsVendedor = Novo<TEditSelRegistro>(pnl, "edsVendedor");
    TRadioGroup* rgpOrdem = Novo<TRadioGroup>(pnl, "rgpOrdem");
    TDBLookupComboBox* lcbEmpresa = Novo<TDBLookupComboBox>(pnl, "lcbEmpresa");
    TcxDBLookupComboBox* lcxRevenda = Novo<TcxDBLookupComboBox>(pnl, "lcxRevenda");
    TJvDBLookupEdit* lceCidade = Novo<TJvDBLookupEdit>(pnl, "lceCidade");
    QGroupBox* grpPeriodo = Novo<QGroupBox>(pnl, "grpPeriodo");
    // dtpDataFim lies inside grpPeriodo, so the round trip through Valores also covers a control
    // nested in a group box.
    QDateEdit* dtpDataFim = Seletor(grpPeriodo, "dtpDataFim");
    QTabWidget* pgcOpcoes = Novo<QTabWidget>(pnl, "pgcOpcoes");
    // tabGeral starts without a parent; addTab in the constructor puts it under pgcOpcoes, so
    // edtPagina sits two levels below the panel.
    QWidget* tabGeral = Novo<QWidget>(nullptr, "tabGeral");
    QLineEdit* edtPagina = Novo<QLineEdit>(tabGeral, "edtPagina");
    QPushButton* btnExecutar = Novo<QPushButton>(&form, "btnExecutar");

    // The constructor gives cboTipo three items so index 2 is valid, makes cbxTexto editable so
    // setEditText keeps free text, and makes the chlOpcoes items checkable; the second item's text
    // holds ";;".
    Tela() {
        form.setObjectName("frmRelatorio");
        cboTipo->addItems({"A", "B", "C"});
        cbxTexto->setEditable(true);
        for (const char* texto : {"Peças", "Serviços;;Oficina"}) {
            auto* item = new QListWidgetItem(QString::fromUtf8(texto), chlOpcoes);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        pgcOpcoes->addTab(tabGeral, "Geral");
    }

    // Two sets of values; the first holds the separators of the saved text and empty look-ups.
    void Preenche(bool primeiro) {
        edtCliente->setText(primeiro ? "25" : "99");
        chkAtivo->setChecked(primeiro);
        dtpDataIni->setDate(primeiro ? QDate(2024, 3, 5) : QDate(2020, 1, 1));
        cedData->Date = primeiro ? rtl::EncodeDate(2024, 3, 6) : rtl::EncodeDate(2021, 1, 1);
        cboTipo->setCurrentIndex(primeiro ? 2 : 0);
        // "a;;b||c;" holds both separators of the saved text, ";;" between entries and "||"
        // between name and value, as the CONFIGURACAO line in the next test shows; the value must
        // still come back whole.
        cbxTexto->setEditText(primeiro ? "a;;b||c;" : "outro");
        rbSim->setChecked(primeiro);
        speQtd->setValue(primeiro ? 7 : 1);
        memObs->setPlainText(primeiro ? "linha 1\nlinha;2||;" : "");
        lstItens->clear();
        lstItens->addItems(primeiro ? QStringList{"um", "dois;;três"} : QStringList{"x"});
        chlOpcoes->item(0)->setCheckState(primeiro ? Qt::Unchecked : Qt::Checked);
        chlOpcoes->item(1)->setCheckState(primeiro ? Qt::Checked : Qt::Unchecked);
        meaMes->SetText(primeiro ? "03/2024" : "01/2020");
        edsVendedor->SetText(primeiro ? "12" : "");
        rgpOrdem->ItemIndex = primeiro ? 1 : 0;
        // The first set leaves lcbEmpresa null and sets lcxRevenda, and the second set does the
        // opposite, so the restore has to put a null back over "9" and a value back over a null.
        lcbEmpresa->KeyValue = primeiro ? QVariant() : QVariant("9");
        lcxRevenda->EditValue = primeiro ? QVariant("3") : QVariant();
        lceCidade->LookupValue = primeiro ? "Curitiba" : "Lapa";
        dtpDataFim->setDate(primeiro ? QDate(2024, 3, 31) : QDate(2020, 2, 2));
        edtPagina->setText(primeiro ? "x;" : "y");
    }

    // Reads one string per control, always in the same order, so comparing two lists checks every
    // control at once; list items are joined with '|', the two check states are concatenated ("02"
    // for the first set, Unchecked then Checked), and null look-ups become "null".
    QStringList Valores() const {
        QStringList lista;
        for (int i = 0; i < lstItens->count(); ++i)
            lista << lstItens->item(i)->text();
        auto nulo = [](const QVariant& v) { return v.isNull() ? QString("null") : v.toString(); };
        return {edtCliente->text(),
                QString::number(chkAtivo->isChecked()),
                dtpDataIni->date().toString(Qt::ISODate),
                QString::number(cedData->Date),
                QString::number(cboTipo->currentIndex()),
                cbxTexto->currentText(),
                QString::number(rbSim->isChecked()),
                QString::number(speQtd->value()),
                memObs->toPlainText(),
                lista.join('|'),
                QString::number(chlOpcoes->item(0)->checkState()) + QString::number(chlOpcoes->item(1)->checkState()),
                meaMes->Text(),
                edsVendedor->Text(),
                QString::number(rgpOrdem->ItemIndex),
                nulo(lcbEmpresa->KeyValue),
                nulo(lcxRevenda->EditValue),
                lceCidade->LookupValue,
                dtpDataFim->date().toString(Qt::ISODate),
                edtPagina->text()};
    }
};

} // namespace

class Agenda : public FuncoesFixture {
protected:
    // The column argument is pasted into the SQL, so it may be an expression; the defaults of menu
    // 81000 and counter 1 match the saves in most tests.
    QString Coluna(const QString& coluna, int menu = 81000, int contador = 1) {
        return Valor(QString("select %1 from GER_AGENDAMENTO where MENU = %2 and CONTADOR = %3")
                         .arg(coluna)
                         .arg(menu)
                         .arg(contador));
    }
};

TEST_F(Agenda, SavingAndRestoringGivesEveryKindOfControlItsValueBack) {
    // The expected HORA_GERACAO of 14:30 and DIA_GERACAO of 1 equal this clock's time and day.
    rtl::ScopedClock relogio(QDateTime(QDate(2024, 5, 1), QTime(14, 30)));
    TdmFuncoesGerais& f = Funcoes();
    Tela tela;
    tela.Preenche(true);
    const QStringList salvos = tela.Valores();
    // The arguments are form, panel, save (true) or delete (false), counter, menu and button name;
    // the row is then read back by menu and counter.
    f.GravaAgenda(&tela.form, tela.pnl, true, 1, 81000, "btnExecutar");
    EXPECT_TRUE(dialogs->shown().empty());
    // The auxiliary dataset must not be left open once the save is done.
    EXPECT_FALSE(f.cdsAux->Active());

    struct Esperada {
        const char* nome;
        QString valor;
    };
    for (const Esperada& c : std::initializer_list<Esperada>{
             {"FORMULARIO", "frmRelatorio"},
             {"PANEL", "pnlFiltros"},
             {"BOTAO", "btnExecutar"},
             {"EMPRESA || '-' || REVENDA || '-' || USUARIO", "1-1-7"},
             {"SITUACAO", "A"},
             {"PROGRAMA", QFileInfo(QCoreApplication::applicationFilePath()).fileName()},
             {"FREQUENCIA", "M"},
             {"DIA_GERACAO", "1"},
             {"extract(hour from HORA_GERACAO) || ':' || extract(minute from HORA_GERACAO)", "14:30"},
             {"DIRETORIO", "C:\\"},
             {"PERIODO", "AU"},
             {"CONFIGURACAO", f.Config}})
        EXPECT_EQ(Coluna(c.nome), c.valor) << c.nome;

    tela.Preenche(false);
    // Makes sure the second set differs, so a restore that did nothing would fail the next check.
    ASSERT_NE(tela.Valores(), salvos);
    // Set to 33 beforehand, so the -1 that follows can only come from the restore reading the
    // row's null PROCESSO.
    aplicacao->SetProcessoAgenda(33);
    f.RestauraAgenda(&tela.form, tela.pnl, 1, 81000);
    EXPECT_EQ(tela.Valores(), salvos);
    EXPECT_EQ(aplicacao->ProcessoAgenda(), -1); // PROCESSO is null
    EXPECT_FALSE(f.cdsAux->Active());
}

TEST_F(Agenda, SavedTextOfSimpleValuesIsTheDocumentedOne) {
    TdmFuncoesGerais& f = Funcoes();
    QWidget form;
    form.setObjectName("frmTeste");
    QWidget* pnl = Novo<QWidget>(&form, "pnlFiltros");
    Novo<QLineEdit>(pnl, "edtCliente")->setText("25");
    // Left unchecked, so the saved text shows "False"; the picker's date of 2024-03-05 is written
    // as "05/03/2024".
    Novo<QCheckBox>(pnl, "chkAtivo");
    Seletor(pnl, "dtpDataIni")->setDate(QDate(2024, 3, 5));
    // A date edit that is empty, or hidden, is not written.
    Novo<TcxDateEdit>(pnl, "cedVazio");
    auto* oculto = Novo<TcxDateEdit>(pnl, "cedOculto");
    oculto->Date = rtl::EncodeDate(2024, 1, 1);
    oculto->hide();
    f.GravaAgenda(&form, pnl, true, 2, 81000, "btnOK");
    EXPECT_EQ(Coluna("CONFIGURACAO", 81000, 2), "edtCliente||25;;chkAtivo||False;;dtpDataIni||05/03/2024;;");

    // Restoring leaves a control without an entry as it is; a row written by hand in this form restores.
    Executa({"update GER_AGENDAMENTO set CONFIGURACAO = 'edtCliente||31;;', PROCESSO = 5 "
             "where MENU = 81000 and CONTADOR = 2"});
    // The hidden edit's date changes after the save, so a restore that touched it would show up as
    // a different date.
    oculto->Date = rtl::EncodeDate(2023, 6, 1);
    f.RestauraAgenda(&form, pnl, 2, 81000);
    EXPECT_EQ(pnl->findChild<QLineEdit*>("edtCliente")->text(), "31");
    EXPECT_EQ(oculto->Date, rtl::EncodeDate(2023, 6, 1));
    // The PROCESSO of the hand-written row, 5, reaches the application.
    EXPECT_EQ(aplicacao->ProcessoAgenda(), 5);
}

// A control whose name ends another control's name finds its own entry.
TEST_F(Agenda, ANameEndingAnotherNameRestoresItsOwnValue) {
    TdmFuncoesGerais& f = Funcoes();
    QWidget form;
    QWidget* pnl = Novo<QWidget>(&form, "pnlFiltros");
    auto* longo = Novo<QLineEdit>(pnl, "edtCliente");
    // "Cliente" is the end of "edtCliente", so a search that matched only the end of a name would
    // hand it edtCliente's entry.
    auto* curto = Novo<QLineEdit>(pnl, "Cliente");
    longo->setText("longo");
    curto->setText("curto");
    // An empty button name still writes the row.
    f.GravaAgenda(&form, pnl, true, 1, 81000, "");
    longo->clear();
    curto->clear();
    f.RestauraAgenda(&form, pnl, 1, 81000);
    EXPECT_EQ(longo->text(), "longo");
    EXPECT_EQ(curto->text(), "curto");
}

TEST_F(Agenda, ASecondSaveKeepsTheScheduleAndDeletingRemovesTheRow) {
    TdmFuncoesGerais& f = Funcoes();
    Tela tela;
    tela.Preenche(true);
    f.GravaAgenda(&tela.form, tela.pnl, true, 1, 81000, "btnExecutar");
    // Sets the schedule fields by hand; the second save must keep them while replacing BOTAO and
    // CONFIGURACAO, and must not add a second row.
    Executa({"update GER_AGENDAMENTO set FREQUENCIA = 'S', DIA_GERACAO = '2', DIRETORIO = '/saida', PERIODO = 'ME' "
             "where MENU = 81000 and CONTADOR = 1"});
    tela.Preenche(false);
    f.GravaAgenda(&tela.form, tela.pnl, true, 1, 81000, "btnOutro");
    EXPECT_EQ(Coluna("FREQUENCIA || DIA_GERACAO || DIRETORIO || PERIODO || BOTAO"), "S2/saidaMEbtnOutro");
    EXPECT_TRUE(Coluna("CONFIGURACAO").startsWith("edtCliente||99;;"));
    EXPECT_EQ(Valor("select count(*) from GER_AGENDAMENTO"), "1");

    // Passing false deletes the row for this counter and menu.
    f.GravaAgenda(&tela.form, tela.pnl, false, 1, 81000, "");
    EXPECT_EQ(Valor("select count(*) from GER_AGENDAMENTO"), "0");
    // Without a row there is nothing to delete or restore.
    f.GravaAgenda(&tela.form, tela.pnl, false, 1, 81000, "");
    aplicacao->SetProcessoAgenda(8);
    f.RestauraAgenda(&tela.form, tela.pnl, 1, 81000);
    // Both the process number and the controls keep the values they had before the restore.
    EXPECT_EQ(aplicacao->ProcessoAgenda(), 8);
    EXPECT_EQ(tela.edtCliente->text(), "99");
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(Agenda, AValueThatDoesNotConvertStopsTheRestore) {
    TdmFuncoesGerais& f = Funcoes();
    Tela tela;
    tela.Preenche(true);
    f.GravaAgenda(&tela.form, tela.pnl, true, 1, 81000, "");
    // The value for speQtd cannot be read as a number, and it sits between two text entries.
    Executa({"update GER_AGENDAMENTO set CONFIGURACAO = 'edtCliente||1;;speQtd||muitos;;memObs||novo;;'"});
    EXPECT_THROW(f.RestauraAgenda(&tela.form, tela.pnl, 1, 81000), rtl::EConvertError);
    // The restore stops at the failing entry: entries before it are applied (edtCliente is "1"),
    // while the failing entry and those after it are not (speQtd stays 7 and memObs is not
    // "novo").
    EXPECT_EQ(tela.edtCliente->text(), "1");
    EXPECT_EQ(tela.speQtd->value(), 7);
    EXPECT_NE(tela.memObs->toPlainText(), "novo");
    // The dataset is closed even when the restore throws.
    EXPECT_FALSE(f.cdsAux->Active());
}

namespace {

TDateTime D(int ano, int mes, int dia) {
    return rtl::EncodeDate(ano, mes, dia);
}

// A panel with a start and an end picker, an end date edit and, in a group box, a start picker without a
// partner.
struct Periodo {
    QWidget form;
    QWidget* pnl = Novo<QWidget>(&form, "pnlFiltros");
    QDateEdit* ini = Seletor(pnl, "dtpDataIni");
    QDateEdit* fim = Seletor(pnl, "dtpDataFim");
    TcxDateEdit* ced = Novo<TcxDateEdit>(pnl, "cedDataFim");
    QGroupBox* grp = Novo<QGroupBox>(pnl, "grpOutro");
    QDateEdit* outro = Seletor(grp, "dtpOutroIni");

    // Takes and returns dates in one order: start picker, end picker, end date edit, then the
    // partnerless start picker.
    void Define(const QList<TDateTime>& datas) {
        ini->setDate(rtl::ToQDate(datas[0]));
        fim->setDate(rtl::ToQDate(datas[1]));
        ced->Date = datas[2];
        outro->setDate(rtl::ToQDate(datas[3]));
    }
    QList<TDateTime> Datas() const {
        return {rtl::FromQDate(ini->date()), rtl::FromQDate(fim->date()), ced->Date, rtl::FromQDate(outro->date())};
    }
};

// Renders the dates with DateToStr, so a failing comparison prints readable dates rather than
// serial numbers.
QString Texto(const QList<TDateTime>& datas) {
    QStringList t;
    for (TDateTime d : datas)
        t << rtl::DateToStr(d);
    return t.join(' ');
}

} // namespace

TEST_F(Agenda, AtualizaDatasMovesTheDatesByThePeriodCode) {
    TdmFuncoesGerais& f = Funcoes();
    struct Caso {
        const char* tipo;
        TDateTime anterior, hoje;
        QList<TDateTime> antes, depois; // start picker, end picker, end date edit, partnerless start picker
    };
    // In the first AU case today is ten days after the previous date, so both pickers and the
    // partnerless start move ten days on while the end date edit stays. With ME and today in the
    // same month as the previous date, nothing moves. In the first MD case the start stays and
    // both ends gain ten days, from the 15th to the 25th. With a zero previous date nothing moves.
    const QList<Caso> casos{
        {"AU",
         D(2024, 5, 1),
         D(2024, 5, 11),
         {D(2024, 5, 1), D(2024, 5, 10), D(2024, 5, 10), D(2024, 5, 2)},
         {D(2024, 5, 11), D(2024, 5, 20), D(2024, 5, 10), D(2024, 5, 12)}},
        {"ME",
         D(2024, 3, 1),
         D(2024, 5, 1),
         {D(2024, 3, 1), D(2024, 3, 31), D(2024, 3, 31), D(2024, 3, 10)},
         {D(2024, 5, 1), D(2024, 5, 31), D(2024, 5, 31), D(2024, 5, 1)}},
        {"ME",
         D(2024, 3, 1),
         D(2024, 3, 20),
         {D(2024, 3, 1), D(2024, 3, 31), D(2024, 3, 31), D(2024, 3, 10)},
         {D(2024, 3, 1), D(2024, 3, 31), D(2024, 3, 31), D(2024, 3, 10)}},
        {"MD",
         D(2024, 3, 1),
         D(2024, 3, 11),
         {D(2024, 3, 1), D(2024, 3, 15), D(2024, 3, 15), D(2024, 3, 1)},
         {D(2024, 3, 1), D(2024, 3, 25), D(2024, 3, 25), D(2024, 3, 1)}},
        {"MD",
         D(2024, 3, 1),
         D(2024, 4, 1),
         {D(2024, 3, 5), D(2024, 3, 31), D(2024, 3, 31), D(2024, 3, 5)},
         {D(2024, 4, 1), D(2024, 5, 1), D(2024, 5, 1), D(2024, 3, 5)}},
        {"AD",
         D(2023, 12, 1),
         D(2023, 12, 31),
         {D(2023, 1, 1), D(2023, 12, 15), D(2023, 12, 15), D(2023, 1, 1)},
         {D(2024, 1, 1), D(2024, 1, 14), D(2024, 1, 14), D(2023, 1, 1)}},
        {"AM",
         D(2023, 12, 1),
         D(2024, 1, 1),
         {D(2023, 12, 1), D(2023, 12, 31), D(2023, 12, 31), D(2023, 12, 1)},
         {D(2024, 12, 1), D(2024, 1, 31), D(2024, 1, 31), D(2023, 12, 1)}},
        {"AC",
         D(2024, 3, 1),
         D(2024, 3, 11),
         {D(2024, 3, 1), D(2024, 3, 15), D(2024, 3, 15), D(2024, 3, 1)},
         {D(2024, 3, 1), D(2024, 3, 25), D(2024, 3, 25), D(2024, 3, 1)}},
        {"AU",
         0,
         D(2024, 3, 11),
         {D(2024, 3, 1), D(2024, 3, 15), D(2024, 3, 15), D(2024, 3, 1)},
         {D(2024, 3, 1), D(2024, 3, 15), D(2024, 3, 15), D(2024, 3, 1)}},
    };
    for (const Caso& c : casos) {
        // Each case gets its own clock and a fresh panel, so no dates carry over from one case to
        // the next.
        rtl::ScopedClock relogio(QDateTime(rtl::ToQDate(c.hoje), QTime(9, 0)));
        Periodo p;
        p.Define(c.antes);
        f.AtualizaDatas(&p.form, p.pnl, c.tipo, c.anterior);
        EXPECT_EQ(Texto(p.Datas()), Texto(c.depois)) << c.tipo << " from " << rtl::DateToStr(c.anterior).toStdString();
    }
}

TEST_F(Agenda, AStartPickerWhosePartnerIsNoDatePickerIsAnError) {
    TdmFuncoesGerais& f = Funcoes();
    rtl::ScopedClock relogio(QDateTime(QDate(2024, 3, 11), QTime(9, 0)));
    QWidget form;
    QWidget* pnl = Novo<QWidget>(&form, "pnlFiltros");
    Seletor(pnl, "dtpDataIni")->setDate(QDate(2024, 3, 1));
    // A line edit takes the partner's name, so the start picker finds a control that is not a date
    // picker, and AtualizaDatas throws.
    Novo<QLineEdit>(pnl, "dtpDataFim");
    EXPECT_THROW(f.AtualizaDatas(&form, pnl, "MD", D(2024, 3, 1)), rtl::Exception);
}
