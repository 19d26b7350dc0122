#pragma once

// The company and dealer form on the start-up fixture's database (company 1 with dealers 1 and 2), with two
// rows in every list its lookups read, both dealers' tax numbers sharing one root, and helpers that show a
// box's page and type into it as a user would.

#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>

#include "components/db_controles.h"
#include "data/billing/dm_faturamento.h"
#include "data/nfe/dm_nota_fiscal_eletronica.h"
#include "shell/empresa_revenda/frm_mnt_empresa_revenda.h"
#include "tests/shell/startup_fixture.h"

class EmpresaRevendaFixture : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        for (const char* sql : {
                 "update GER_REVENDA set CNPJ = '11222333000181', NOME_FANTASIA = 'MATRIZ', CLIENTE = 10 where REVENDA = 1",
                 "update GER_REVENDA set CNPJ = '11222333000262', NOME_FANTASIA = 'FILIAL', CLIENTE = 20 where REVENDA = 2",
                 "insert into GER_MARCA (MARCA, NOME_MARCA) values ('FIAT', 'FIAT AUTOMOVEIS')",
                 "insert into GER_MARCA (MARCA, NOME_MARCA) values ('VW', 'VOLKSWAGEN')",
                 "insert into GER_ESTADO (UF, NOME) values ('RS', 'RIO GRANDE DO SUL')",
                 "insert into GER_ESTADO (UF, NOME) values ('SC', 'SANTA CATARINA')",
                 "insert into GER_TIPOVIA (TIPOVIA, DES_TIPOVIA) values ('RUA', 'RUA')",
                 "insert into GER_TIPOVIA (TIPOVIA, DES_TIPOVIA) values ('AVENIDA', 'AVENIDA LARGA')",
                 "insert into GER_OBSERVACAO_PADRAO (EMPRESA, REVENDA, OBSERVACAO_PADRAO, ABREVIADA) "
                 "values (1, 1, 1, 'OBS UM')",
                 "insert into GER_OBSERVACAO_PADRAO (EMPRESA, REVENDA, OBSERVACAO_PADRAO, ABREVIADA) "
                 "values (1, 1, 2, 'OBS DOIS')",
                 "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, DES_CODIGO_TRIBUTACAO) "
                 "values (1, 1, 'TRIBUTADO')",
                 "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, DES_CODIGO_TRIBUTACAO) "
                 "values (1, 2, 'ISENTO')",
                 "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, DES_CODIGO_TRIBUTACAO) "
                 "values (2, 3, 'OUTRA EMPRESA')",
                 "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, DES_CODFISCAL_OPERACAO) "
                 "values (1, 1, 5102, 'VENDA')",
                 "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, DES_CODFISCAL_OPERACAO) "
                 "values (1, 1, 6102, 'VENDA FORA')",
                 "insert into GER_FORMULARIO_CAPA (EMPRESA, FORMULARIO, DES_FORMULARIO, SERIE) values (1, 101, 'NOTA PECAS', '1')",
                 "insert into GER_FORMULARIO_CAPA (EMPRESA, FORMULARIO, DES_FORMULARIO, SERIE) values (1, 102, 'NOTA SERV', '2')",
                 "insert into GER_NFE_WEBSERVICE (WS_UF, DESCRICAO) values ('RS', 'SEFAZ RS')",
                 "insert into GER_NFE_WEBSERVICE (WS_UF, DESCRICAO) values ('AN', 'SEFAZ VIRTUAL')",
             })
            Sql(QString::fromUtf8(sql));
        Usuario(2, "BRUNO", "Segredo2");
    }
    void TearDown() override {
        form.reset();
        delete dmFaturamento;
        delete dmNotaFiscalEletronica;
        StartupFixture::TearDown();
    }

    // Opens the form, shown and active, on dealer 1.
    void Abre() {
        form = std::make_unique<TfrmMntEmpresaRevenda>();
        form->resize(800, 600);  // within the offscreen screen, where the mouse reaches
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        geral->cdsRevenda->First();
    }
    // Shows the page of a path in the dealer (or company) page control, level by level.
    void MostraPagina(const QString& caminho) {
        const auto& c = form->Construtor();
        QString acima;
        for (const QString& nivel : caminho.split(QLatin1Char('>'))) {
            const QString atual = acima.isEmpty() ? nivel : acima + QLatin1Char('>') + nivel;
            QTabWidget* pgc = c.SubPaginas(acima);
            if (acima.isEmpty() && !form->pgcRevenda->isAncestorOf(c.Pagina(atual))) pgc = form->pgcEmpresa;
            if (acima.isEmpty() && form->pgcRevenda->isAncestorOf(c.Pagina(atual))) pgc = form->pgcRevenda;
            pgc->setCurrentWidget(c.Pagina(atual));
            acima = atual;
        }
    }
    // Scrolls a box into view: a mouse click lands on what the window shows at its place.
    void Ve(QWidget* w) {
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(p)) area->ensureWidgetVisible(w);
        QApplication::processEvents();
    }
    void Clica(QWidget* w) {
        Ve(w);
        QTest::mouseClick(w, Qt::LeftButton);
    }
    template <class W = QWidget> W* Caixa(const QString& nome) { return dynamic_cast<W*>(form->findChild<QWidget*>(nome)); }
    // Puts the focus into a box, selects its text and types, one key at a time.
    void Digita(QWidget* w, const QString& texto) {
        w->setFocus(Qt::TabFocusReason);
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
        if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->selectAll();
        QTest::keyClicks(w, texto);
    }
    void Grava() { form->navRevenda->BtnClick(nbPost); }
    QVariant Valor(const QString& coluna, int revenda = 1) {
        dal::TClientDataSet* ds = geral->cdsAux;
        ds->Close();
        ds->CommandText = QStringLiteral("select %1 from GER_REVENDA where EMPRESA = 1 and REVENDA = %2")
                              .arg(coluna)
                              .arg(revenda);
        ds->Open();
        QVariant v = ds->Fields().Count() ? ds->FieldByName(coluna)->Value() : QVariant();
        ds->Close();
        return v;
    }

    std::unique_ptr<TfrmMntEmpresaRevenda> form;
};
