/*
 * Builds the table of bridge operation classes, each paired with the module function it calls, a
 * Regra and a runner. Each runner makes a fresh object, applies the fixture's common settings and
 * then the operation's own fields. It then runs Executa and copies the common results into a
 * Resultado.
 */
#include "bridge_operacoes.h"

#include "nfe/bridge/nfe_assinatura.h"
#include "nfe/bridge/nfe_consulta.h"
#include "nfe/bridge/nfe_distribuicao.h"
#include "nfe/bridge/nfe_dpec.h"
#include "nfe/bridge/nfe_evento.h"
#include "nfe/bridge/nfe_inutilizacao.h"
#include "nfe/bridge/nfe_recepcao.h"
#include "nfe/bridge/nfe_status.h"

namespace bridgetest {

namespace {

// The adjustment runs after Preenche, so it may override a common setting; the lambda holds its
// own copy of ajuste, so every run of a table entry applies the same adjustment.
template <class T, class Ajuste> std::function<Resultado(const SimuladorTest&)> Roda(Ajuste ajuste) {
    return [ajuste](const SimuladorTest& f) {
        T op;
        f.Preenche(op);
        ajuste(op);
        Resultado r;
        // Results are read whether Executa succeeded or not, so a failing run still reports its
        // status, reason and detail.
        r.ok = op.Executa();
        r.Status = op.Status();
        r.Motivo = op.Motivo();
        r.Detalhe = op.Detalhe();
        r.XmlRetorno = op.XmlRetorno();
        r.XmlEnvio = op.XmlEnvio();
        return r;
    };
}

} // namespace

void PreencheInutilizacao(nfe::TInutilizaNfe& op) {
    op.set_ano(2016);
    op.set_modNF(55);
    op.set_serie(1);
    op.set_nNFIni(1);
    op.set_nNFFin(10);
    op.set_xJust(QStringLiteral("Numeração pulada por falha do sistema"));
}

const std::vector<Operacao>& Operacoes() {
    // A function-local static is built on the first call and shared by every later caller, and C++
    // makes that initialisation thread-safe.
    static const std::vector<Operacao> operacoes = {
        {"TConsultaNFe", "ConsultaNfe", Regra::PrimeiroCaractere,
         Roda<nfe::TConsultaNFe>([](auto& op) { op.set_ChaveNfe(kChave); })},
        {"TConsultaServico", "ConsultaStatus", Regra::TresCaracteres, Roda<nfe::TConsultaServico>([](auto&) {})},
        {"TEvento", "EventoNfe", Regra::PrimeiroCaractere, Roda<nfe::TEvento>([](auto& op) {
             // A fixed type, sequence, time zone and text, so each run sends the same request.
             op.set_TipoEvento(QStringLiteral("110110"));
             op.set_ChaveNfe(kChave);
             op.set_Sequencia(1);
             op.set_FusoLocal(3);
             op.set_MotivoOUCorrecao(QStringLiteral("Correcao do endereco do destinatario"));
         })},
        {"TInutilizaNfe", "InutilizaNfe", Regra::PrimeiroCaractere,
         Roda<nfe::TInutilizaNfe>([](auto& op) { PreencheInutilizacao(op); })},
        {"TDistribuicaoDFe", "DistribuicaoNFe", Regra::PrimeiroCaractere,
         Roda<nfe::TDistribuicaoDFe>([](auto& op) { op.set_ultNSU(0); })},
        {"TRecepcaoNFe", "RecepcaoNfe", Regra::PrimeiroCaractere, Roda<nfe::TRecepcaoNFe>([](auto& op) {
             // This is read inside the runner, so the fixture file is loaded at each run rather
             // than when the table is built.
             op.set_XmlNfe(FixtureXml(QStringLiteral("310_nfe_55.xml")));
             op.set_Sincronia(QStringLiteral("1"));
         })},
        {"TAssinaNFe", "AssinaNfe", Regra::Assinatura,
         Roda<nfe::TAssinaNFe>([](auto& op) { op.set_XmlNfe(NfeSemAssinatura()); })},
        {"TRetRecepcaoNFe", "RetRecepcaoNfe", Regra::PrimeiroCaractere,
         Roda<nfe::TRetRecepcaoNFe>([](auto& op) { op.set_NroRecibo(QStringLiteral("350000000000001")); })},
        {"TRecepcaoDpec", "RecepcaoDpec", Regra::TresCaracteres, Roda<nfe::TRecepcaoDpec>([](auto& op) {
             op.set_chNFe(kChave);
             op.set_CpfCnpj(QStringLiteral("12345678000195"));
             op.set_UF(QStringLiteral("SP"));
         })},
    };
    return operacoes;
}

} // namespace bridgetest
