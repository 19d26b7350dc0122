// The apportioning of an invoice's additional values over a client data set of lines, with the values of
// FAT_DADO_ADICIONAL on embedded Firebird.
#include <vector>

#include "components/data_source.h"
#include "platform/rtl/exceptions.h"
#include "tests/data/functions/fixture.h"

namespace {

struct Linha {
    double quantidade, qtde, unitario, desconto, totalNota;
};

class Rateio : public FuncoesFixture {
protected:
    // The lines in a fresh in-memory data set, each with its four values preset to 9.99 (without the column
    // `falta`, when given).
    void Linhas(const std::vector<Linha>& linhas, const QString& falta = {}) {
        const char* colunas[] = {"QUANTIDADE", "QTDE", "VAL_UNITARIO", "VAL_DESCONTO", "VAL_TOTAL_NOTA_ITEM",
                                 "VAL_FRETE", "VAL_SEGURO", "VAL_EMBALAGEM", "VAL_ENCARGOS_FINANCEIROS"};
        dados = std::make_unique<dal::TClientDataSet>();
        for (const char* c : colunas)
            if (falta != c) dados->FieldDefs().Add(c, dal::ftFloat);
        dados->CreateDataSet();
        for (const Linha& l : linhas) {
            dados->Append();
            const double valores[] = {l.quantidade, l.qtde, l.unitario, l.desconto, l.totalNota, 9.99, 9.99, 9.99, 9.99};
            for (int i = 0; i < 9; ++i)
                if (dal::TField* f = dados->FindField(colunas[i])) f->SetAsFloat(valores[i]);
            dados->Post();
        }
        fonte.SetDataSet(dados.get());
    }
    // Freight/insurance/packing/charges of each line, lines joined by " ".
    QString Valores() {
        QStringList linhas;
        for (dados->First(); !dados->Eof(); dados->Next())
            linhas << QString::asprintf("%.2f/%.2f/%.2f/%.2f", dados->Fields()[5]->AsFloat(), dados->Fields()[6]->AsFloat(),
                                        dados->Fields()[7]->AsFloat(), dados->Fields()[8]->AsFloat());
        return linhas.join(' ');
    }

    std::unique_ptr<dal::TClientDataSet> dados;
    TDataSource fonte;
};

} // namespace

TEST_F(Rateio, SharesByWeightAndPlacesTheRemainder) {
    // Contact: freight, insurance, charges, packing (origin "P" unless said).
    Executa({"insert into FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, ORIGEM, VAL_FRETE, VAL_SEGURO,"
             " VAL_ENCARGOS_FINANCEIROS, VAL_EMBALAGEM) values (1, 1, 1, 'P', 10, 0, 0, 0)",
             "insert into FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, ORIGEM, VAL_FRETE, VAL_SEGURO,"
             " VAL_ENCARGOS_FINANCEIROS, VAL_EMBALAGEM) values (1, 1, 2, 'L', 10, 1, 3, 2)",
             "insert into FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, ORIGEM, VAL_FRETE, VAL_SEGURO,"
             " VAL_ENCARGOS_FINANCEIROS, VAL_EMBALAGEM) values (1, 1, 3, 'P', 0.02, 0, 0, 0)",
             "insert into FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, ORIGEM, VAL_FRETE, VAL_SEGURO,"
             " VAL_ENCARGOS_FINANCEIROS, VAL_EMBALAGEM) values (1, 1, 4, 'P', 0.01, 0, 0, 0)"});
    const std::vector<Linha> tresIguais{{1, 5, 1, 0, 0}, {1, 5, 1, 0, 0}, {1, 5, 1, 0, 0}};
    struct Caso {
        const char* porque;
        int contato;
        const char* origem;
        std::vector<Linha> linhas;
        double totalPecas;
        const char* quantidade;
        const char* esperado;
    } casos[] = {
        // Weights 1, 1, 1 of a base of 3: 10.00 × 1 × 100 / 3 / 100 = 3.33 each, the remainder 0.01 on the first.
        {"three equal lines", 1, "P", tresIguais, 3, "QL", "3.34/0.00/0.00/0.00 3.33/0.00/0.00/0.00 3.33/0.00/0.00/0.00"},
        // Weights by line total less discount: 100 − 0 and 400 − 100 of 400: 1/4 and 3/4 of each value.
        {"free-description lines", 2, "L", {{9, 9, 9, 0, 100}, {9, 9, 9, 100, 400}}, 400, "Q",
         "2.50/0.25/0.50/0.75 7.50/0.75/1.50/2.25"},
        // Weights by QTDE (the kind does not begin with "Q"): 1 × 10 − 0 and 3 × 10 − 0 of 40.
        {"quantity of the QTDE column", 1, "P", {{7, 1, 10, 0, 0}, {7, 3, 10, 0, 0}}, 40, "T",
         "2.50/0.00/0.00/0.00 7.50/0.00/0.00/0.00"},
        // Shares of 0.02 / 3 = 0.0067 round to 0.01 each: 0.03, so −0.01 goes back on the first line.
        {"negative remainder", 3, "P", tresIguais, 3, "Q", "0.00/0.00/0.00/0.00 0.01/0.00/0.00/0.00 0.01/0.00/0.00/0.00"},
        // Base 1 × 25 + 1 × 25 = 50 below the 200 of all parts: the freight becomes 50 × 100 / 200 / 100 × 10 = 2.50.
        {"scaled to the lines' share", 1, "P", {{1, 0, 25, 0, 0}, {1, 0, 25, 0, 0}}, 200, "QL",
         "1.25/0.00/0.00/0.00 1.25/0.00/0.00/0.00"},
        // 0.01 / 3 rounds to nothing on every line: the remainder goes to the first line with a weight.
        {"remainder no line carries", 4, "P", {{1, 0, 0, 0, 0}, {1, 0, 1, 0, 0}, {1, 0, 1, 0, 0}, {1, 0, 1, 0, 0}}, 3,
         "QL", "0.00/0.00/0.00/0.00 0.01/0.00/0.00/0.00 0.00/0.00/0.00/0.00 0.00/0.00/0.00/0.00"},
        {"no additional values", 9, "P", tresIguais, 3, "QL",
         "0.00/0.00/0.00/0.00 0.00/0.00/0.00/0.00 0.00/0.00/0.00/0.00"},
        {"base total of zero", 1, "P", {{1, 0, 1, 1, 0}}, 0, "QL", "9.99/9.99/9.99/9.99"},
    };
    for (const Caso& c : casos) {
        Linhas(c.linhas);
        Funcoes().RateioDadosAdicionais(&fonte, c.contato, c.origem, "1", "1", c.totalPecas, c.quantidade);
        EXPECT_EQ(Valores(), c.esperado) << c.porque;
    }
}

// What cannot be read changes no line.
TEST_F(Rateio, BadInputChangesNothing) {
    Executa({"insert into FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, ORIGEM, VAL_FRETE) values (1, 1, 1, 'P', 10)"});
    Linhas({{1, 0, 1, 0, 0}});
    EXPECT_THROW(Funcoes().RateioDadosAdicionais(&fonte, 1, "P", "1 or 1=1", "1", 1, "QL"), rtl::EConvertError);
    EXPECT_EQ(Valores(), "9.99/9.99/9.99/9.99");
    Linhas({{1, 0, 1, 0, 0}}, "VAL_SEGURO");
    EXPECT_THROW(Funcoes().RateioDadosAdicionais(&fonte, 1, "P", "1", "1", 1, "QL"), rtl::Exception);
    EXPECT_EQ(QString::number(dados->FieldByName("VAL_FRETE")->AsFloat(), 'f', 2), "9.99");
}
