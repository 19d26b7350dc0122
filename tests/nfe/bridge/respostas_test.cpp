// The answer document read by every operation class: statuses, reasons, CDATA, result rules, and the module
// failures (missing library, missing function, a raised error) that stand in for an answer.

#include <QFile>

#include "bridge_operacoes.h"
#include "nfe/bridge/nfe_con_module.h"
#include "nfe/bridge/nfe_consulta.h"
#include "nfe/bridge/nfe_dpec.h"
#include "nfe/bridge/nfe_evento.h"
#include "nfe/bridge/nfe_inutilizacao.h"
#include "nfe/bridge/nfe_objeto.h"
#include "nfe/bridge/nfe_recepcao.h"
#include "tests/support/test_database.h"

using namespace bridgetest;

namespace {

// One row of the answer table: the raw text the scripted module returns, the Status, Motivo and
// XmlRetorno every operation must read from it, and the expected ok for each of the three rules.
struct CasoResposta {
    const char* nome;
    const char* resposta;
    const char* status;
    const char* motivo;
    const char* xmlRetorno;
    bool primeiroCaractere, tresCaracteres, assinatura; // Executa's result under each rule
};

// Status comes from NfeCStat when the module status is 0000 and a code is present, and from
// NfeStatus otherwise. A module status other than 0000 or 9000 (9123) keeps its own status and
// reason even when NfeCStat is present. Empty or non-XML text leaves every field empty. A cut
// document still gives the fields read before the cut. Under PrimeiroCaractere, an empty status
// counts as ok, but under the other two rules it does not. The four-digit 1240 fails
// TresCaracteres.
const CasoResposta kRespostas[] = {
    {"autoridade substitui 0000",
     "<?xml version=\"1.0\"?><TarnekDmNfeRet><NfeStatus>0000</NfeStatus><NfeMotivo>Sucesso</NfeMotivo>"
     "<NfeCStat>100</NfeCStat><NfeXMotivo>Autorizado o uso da NF-e</NfeXMotivo>"
     "<NfeDetalhe><![CDATA[detalhe]]></NfeDetalhe><NfeXml><![CDATA[<retorno>1</retorno>]]></NfeXml>"
     "<NfeEnv><![CDATA[<envio/>]]></NfeEnv></TarnekDmNfeRet>",
     "100", "Autorizado o uso da NF-e", "<retorno>1</retorno>", true, true, false},
    {"0000 sem codigo da autoridade",
     "<TarnekDmNfeRet><NfeStatus>0000</NfeStatus><NfeMotivo>Sucesso</NfeMotivo></TarnekDmNfeRet>", "0000", "Sucesso",
     "", true, false, true},
    {"falha do modulo que nao e 9000",
     "<TarnekDmNfeRet><NfeStatus>9123</NfeStatus><NfeMotivo>Falha de certificado</NfeMotivo>"
     "<NfeCStat>100</NfeCStat></TarnekDmNfeRet>",
     "9123", "Falha de certificado", "", false, false, false},
    {"resposta vazia", "", "", "", "", true, false, false},
    {"codigo de quatro digitos",
     "<TarnekDmNfeRet><NfeStatus>0000</NfeStatus><NfeCStat>1240</NfeCStat></TarnekDmNfeRet>", "1240", "", "", true,
     false, false},
    {"NfeXml sem CDATA",
     "<TarnekDmNfeRet><NfeStatus>0000</NfeStatus><NfeCStat>107</NfeCStat><NfeXml><ret><cStat>107</cStat></ret>"
     "</NfeXml></TarnekDmNfeRet>",
     "107", "", "<ret><cStat>107</cStat></ret>", true, true, false},
    {"texto que nao e XML", "o servidor respondeu: erro interno", "", "", "", true, false, false},
    {"resposta cortada", "<TarnekDmNfeRet><NfeStatus>0000</NfeStatus><NfeMotivo>Ok</NfeMotivo><NfeCStat>10", "0000",
     "Ok", "", true, false, true},
};

// Picks the case column that matches the operation's rule. The return after the switch is reached
// only for a value outside the three enumerators.
bool Esperado(const CasoResposta& caso, Regra regra) {
    switch (regra) {
    case Regra::PrimeiroCaractere:
        return caso.primeiroCaractere;
    case Regra::TresCaracteres:
        return caso.tresCaracteres;
    case Regra::Assinatura:
        return caso.assinatura;
    }
    return false;
}

class Respostas : public SimuladorTest {};

} // namespace

// Every case runs against every operation. Before each Executa, Roteiro scripts that operation's
// module function to hand back the case's text. SCOPED_TRACE names the case and class so a failure
// shows which pair broke.
TEST_F(Respostas, EveryClassReadsTheAnswerAndAppliesItsRule) {
    for (const CasoResposta& caso : kRespostas) {
        for (const Operacao& op : Operacoes()) {
            SCOPED_TRACE(std::string(caso.nome) + " / " + op.classe);
            Roteiro({{op.funcao, {{{"texto", caso.resposta}}}}});
            const Resultado r = op.executa(*this);
            EXPECT_EQ(r.Status, QString::fromUtf8(caso.status));
            EXPECT_EQ(r.Motivo, QString::fromUtf8(caso.motivo));
            EXPECT_EQ(r.XmlRetorno, QString::fromUtf8(caso.xmlRetorno));
            // The same answer can be ok for one class and not for another, because ok depends on
            // the rule of the operation.
            EXPECT_EQ(r.ok, Esperado(caso, op.regra));
        }
    }
    // Detail and sent document lose their CDATA markers too.
    Roteiro({{"ConsultaNfe", {{{"texto", kRespostas[0].resposta}}}}});
    // This relies on the first entry of Operacoes() calling ConsultaNfe, since that is the only
    // function scripted here.
    const Resultado r = Operacoes().front().executa(*this);
    EXPECT_EQ(r.Detalhe, "detalhe");
    EXPECT_EQ(r.XmlEnvio, "<envio/>");
}

// Three ways the module can fail are tried: an empty folder where the library is absent, a folder
// holding another library copied under the module's file name, and the real folder where the
// script raises. Every operation must then give status 9000, the fixed reason, a detail starting
// with that failure's text, ok false and an empty XmlRetorno.
TEST_F(Respostas, ModuleFailuresGive9000WithTheErrorAsDetail) {
    QTemporaryDir vazia;
    QTemporaryDir semFuncoes;
    // A library of that name without the module's functions: another stand-in under its name.
    ASSERT_TRUE(
        QFile::copy(testsupport::binDir() + "/libTarnekiCarros.so", semFuncoes.filePath("libTarnekZovNfeCon.so")));
    struct Falha {
        const char* nome;
        QString pasta;
        const char* detalhe; // the start of the detail
    };
    // The first two detail prefixes come from the library loader. The third is the raised text
    // itself, carried as the detail.
    const Falha falhas[] = {
        {"biblioteca ausente", vazia.path(), "Library file not found: "},
        {"funcao ausente", semFuncoes.path(), "Function "},
        {"erro levantado pelo modulo", testsupport::binDir(), "Falha simulada de comunicação"},
    };
    for (const Falha& falha : falhas) {
        // Sets the folder the module is loaded from, so every operation in this pass meets the
        // same failure.
        nfecon::DefinePastaModulo(falha.pasta);
        for (const Operacao& op : Operacoes()) {
            SCOPED_TRACE(std::string(falha.nome) + " / " + op.classe);
            // The raise is scripted in all three passes, but only the pass with a loadable library
            // reaches it. The other two fail before any call, which is why their details are the
            // loader's messages.
            Roteiro({{op.funcao, {{{"raise", "Falha simulada de comunicação"}}}}});
            const Resultado r = op.executa(*this);
            EXPECT_EQ(r.Status, "9000");
            EXPECT_EQ(r.Motivo, "Erro ao executar módulo [TarnekZovNfeCon]");
            EXPECT_TRUE(r.Detalhe.startsWith(QString::fromUtf8(falha.detalhe))) << r.Detalhe.toStdString();
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.XmlRetorno, "");
        }
    }
}

// The detail is placed verbatim inside CDATA in a fixed template. The "@status@" in the input is
// kept as text and not filled with the status.
TEST_F(Respostas, FailureDocumentFollowsTheTemplate) {
    EXPECT_EQ(nfe::DocumentoFalhaModulo("sem rede @status@"),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><TarnekDmNfeRet>  <NfeStatus>9000</NfeStatus>  "
              "<NfeMotivo>Erro ao executar módulo [TarnekZovNfeCon]</NfeMotivo>  "
              "<NfeDetalhe><![CDATA[sem rede @status@]]></NfeDetalhe></TarnekDmNfeRet>");
}

// Two scripted answers are consumed in order by the two Executa calls. The first replaces the key
// given with set_ChaveNfe by the answered key. The second has no NfeChave or NfeProtocolo, and
// both come back empty, so each Executa resets these fields instead of keeping the previous
// values.
TEST_F(Respostas, ConsultationTakesTheAnsweredKeyOnEveryExecuta) {
    const QString outra = QStringLiteral("41150698765432000198550010000043211123456780");
    Roteiro({{"ConsultaNfe",
              {{{"NfeCStat", "100"}, {"NfeChave", outra.toStdString()}, {"NfeProtocolo", "135150000000001"}},
               {{"NfeCStat", "217"}}}}});
    nfe::TConsultaNFe consulta;
    Preenche(consulta);
    consulta.set_ChaveNfe(kChave);
    EXPECT_TRUE(consulta.Executa());
    EXPECT_EQ(consulta.ChaveNfe(), outra);
    EXPECT_EQ(consulta.Protocolo(), "135150000000001");
    EXPECT_TRUE(consulta.Executa());
    EXPECT_EQ(consulta.Status(), "217");
    EXPECT_EQ(consulta.ChaveNfe(), "");
    EXPECT_EQ(consulta.Protocolo(), "");
}

// Cnpj is left-padded with zeros to 14 digits, and a longer value keeps its first 14
// ("123456780001951" gives "12345678000195"). ano keeps the last two digits: 2016 gives 16 and 7
// stays 7.
TEST(Propriedades, SettersPadCutAndKeepDigits) {
    nfe::TConsultaNFe consulta;
    consulta.set_Cnpj(QStringLiteral("1234567000195"));
    EXPECT_EQ(consulta.Cnpj(), "01234567000195");
    consulta.set_Cnpj(QStringLiteral("123456780001951"));
    EXPECT_EQ(consulta.Cnpj(), "12345678000195");

    nfe::TInutilizaNfe inutiliza;
    inutiliza.set_ano(2016);
    EXPECT_EQ(inutiliza.ano(), 16);
    inutiliza.set_ano(7);
    EXPECT_EQ(inutiliza.ano(), 7);

    // CpfCnpj pads up to 11 digits when given 11 or fewer (empty gives eleven zeros) and up to 14
    // when given 12 to 14. Anything longer keeps its first 14. TEvento and TRecepcaoDpec follow
    // the same rule.
    const std::pair<const char*, const char*> documentos[] = {
        {"", "00000000000"},
        {"1234567890", "01234567890"},
        {"12345678901", "12345678901"},
        {"123456789012", "00123456789012"},
        {"123456789012345", "12345678901234"},
    };
    for (const auto& [entrada, esperado] : documentos) {
        nfe::TEvento evento;
        nfe::TRecepcaoDpec dpec;
        evento.set_CpfCnpj(entrada);
        dpec.set_CpfCnpj(entrada);
        EXPECT_EQ(evento.CpfCnpj(), esperado) << entrada;
        EXPECT_EQ(dpec.CpfCnpj(), esperado) << entrada;
    }

    nfe::TRecepcaoNFe recepcao;
    // The contingency flag starts false until set.
    EXPECT_FALSE(recepcao.EmiteNFCeContingencia());
}
