/*
 * Opens the integration module to tests: the using-declarations make its protected loaders,
 * writers, fields and inherited constructors public, and each overridden road step first goes
 * through Anota, then calls the base step only when that step's flag is set. Anota appends the
 * full step text to passos and hands only the step's first word to Passo, so a test can add
 * writes, errors or exceptions at a named step. With all flags false, the overridden steps only
 * record their call. The flags, Passo and passos stay set across calls on the same object, and
 * tests clear passos themselves.
 */
#pragma once

// The financial-integration module with its loaders, title-writing routines and state open to the tests, and
// its road steps recording each call ("GeraTitulosCondicao N 2001") before running what a test puts in Passo
// (a step that writes, fails or throws); with TitulosReais the title generation and the writing of a return then
// run as written, with SeguimentosReais the follow-ups and the cost-formula titles, with CancelamentoReal the
// cancellation.

#include <QStringList>
#include <functional>

#include "data/finance/dm_integracao_financeira_server.h"

// The inherited constructors let Modulo<TModuloAberto> build this class with the same arguments as
// the base module, so the fixture's CriadmServer start-up runs unchanged.
class TModuloAberto : public TdmIntegracaoFinanceiraServer {
public:
    using TdmIntegracaoFinanceiraServer::AbreCopia;
    using TdmIntegracaoFinanceiraServer::AtualizaSaldoCaixa;
    using TdmIntegracaoFinanceiraServer::BaixaAdiantamento;
    using TdmIntegracaoFinanceiraServer::BaixaTitulosAvaliacao;
    using TdmIntegracaoFinanceiraServer::Base_PCC_NF;
    using TdmIntegracaoFinanceiraServer::Base_PCC_Titulo;
    using TdmIntegracaoFinanceiraServer::BuscaClienteCDC;
    using TdmIntegracaoFinanceiraServer::BuscaClienteLeasing;
    using TdmIntegracaoFinanceiraServer::BuscaProximoNumeroTran;
    using TdmIntegracaoFinanceiraServer::BuscaRefCruzadaTitulo;
    using TdmIntegracaoFinanceiraServer::BuscaSinistro;
    using TdmIntegracaoFinanceiraServer::BuscaTaxaCobranca;
    using TdmIntegracaoFinanceiraServer::BuscaTipoDevolucaoAutomatica;
    using TdmIntegracaoFinanceiraServer::BuscaVeiculoNota;
    using TdmIntegracaoFinanceiraServer::CalculaRetencoes;
    using TdmIntegracaoFinanceiraServer::CarregaCondicaoDias;
    using TdmIntegracaoFinanceiraServer::CarregaCondicoesNota;
    using TdmIntegracaoFinanceiraServer::CarregaInformacaoNota;
    using TdmIntegracaoFinanceiraServer::ConectaDataSets;
    using TdmIntegracaoFinanceiraServer::DataAtual;
    using TdmIntegracaoFinanceiraServer::DataDevolucao;
    using TdmIntegracaoFinanceiraServer::DataSetsDeTrabalho;
    using TdmIntegracaoFinanceiraServer::DiaUtil;
    using TdmIntegracaoFinanceiraServer::Erro;
    using TdmIntegracaoFinanceiraServer::GravaPortaria;
    using TdmIntegracaoFinanceiraServer::GravaTituloAdiantamento;
    using TdmIntegracaoFinanceiraServer::GravaTituloCaixa;
    using TdmIntegracaoFinanceiraServer::GravaTituloPagar;
    using TdmIntegracaoFinanceiraServer::incide_cofins_st;
    using TdmIntegracaoFinanceiraServer::incide_csll;
    using TdmIntegracaoFinanceiraServer::incide_pis_st;
    using TdmIntegracaoFinanceiraServer::NotaDevolucao;
    using TdmIntegracaoFinanceiraServer::NotaFiscalDevolucao;
    using TdmIntegracaoFinanceiraServer::NotaFiscalFatura;
    using TdmIntegracaoFinanceiraServer::ParcelasProcessadas;
    using TdmIntegracaoFinanceiraServer::ParcelasProcessadasCR;
    using TdmIntegracaoFinanceiraServer::ProximoDiaUtil;
    using TdmIntegracaoFinanceiraServer::RepassaConflito;
    using TdmIntegracaoFinanceiraServer::SomaDiasUteis;
    using TdmIntegracaoFinanceiraServer::sPvVeiculo;
    using TdmIntegracaoFinanceiraServer::TdmIntegracaoFinanceiraServer;
    using TdmIntegracaoFinanceiraServer::ValidaOrigem;
    using TdmIntegracaoFinanceiraServer::ValorAdTroco;
    using TdmIntegracaoFinanceiraServer::ValorTotal;
    using TdmIntegracaoFinanceiraServer::VinculaPagamentoProposta;
    // The follow-ups, the policy re-installment and the cost-formula titles.
    using TdmIntegracaoFinanceiraServer::BuscaCondicaoPolitica;
    using TdmIntegracaoFinanceiraServer::CalculaVencimentoFormula;
    using TdmIntegracaoFinanceiraServer::CarregaCondicaoDiasPolitica;
    using TdmIntegracaoFinanceiraServer::CriaOperacaoFinanceira;
    using TdmIntegracaoFinanceiraServer::EnviaMensagemFuncao;
    using TdmIntegracaoFinanceiraServer::GravaTitulosBonus;
    using TdmIntegracaoFinanceiraServer::iPvCondicaoPolitica;
    using TdmIntegracaoFinanceiraServer::ReparcelaTituloPolitica;
    using TdmIntegracaoFinanceiraServer::ValorTotalFaturado;
    using TdmIntegracaoFinanceiraServer::ValorTotalNota;
    // The cancellation and the automatic devolution.
    using TdmIntegracaoFinanceiraServer::AlertaUsuariosDevolucao;
    using TdmIntegracaoFinanceiraServer::BuscaTitulosLancados;
    using TdmIntegracaoFinanceiraServer::DevolucaoAutomaticaAtiva;
    using TdmIntegracaoFinanceiraServer::EstornaDevolucoesTitulo;
    using TdmIntegracaoFinanceiraServer::GeraDevolucaoAutomatica;
    using TdmIntegracaoFinanceiraServer::Integrou;
    using TdmIntegracaoFinanceiraServer::ValorDevolucao;

    // Filled in call order, one line per overridden step with its key arguments; nothing here
    // clears it, so it grows over successive IntegraFinanceiro calls.
    QStringList passos;
    // Gates the base GeraTitulosCondicao and ProcessaDevolucao only.
    bool TitulosReais = false;
    // Gates the four follow-up steps and GeraTitulosFormulaCusteio.
    bool SeguimentosReais = false;
    // Gates only CancelaIntegracaoFinanceira.
    bool CancelamentoReal = false;
    // Run by every recorded step with the step's name.
    std::function<void(const QString& passo)> Passo;

    void GeraTitulosCondicao(int Empresa, int Revenda, int FatOperacao, const QString& BancoDados, QChar TipoIntegracao,
                             TDBXCallback* cbPfMensagem, const QString& Tipo,
                             const QString& TestaCaixaAberto) override {
        // The step is recorded and Passo runs before the real step, so an exception thrown from
        // Passo skips the real step entirely while the record stays in passos.
        Anota(QStringLiteral("GeraTitulosCondicao %1 %2").arg(TipoIntegracao).arg(FatOperacao));
        if (TitulosReais)
            TdmIntegracaoFinanceiraServer::GeraTitulosCondicao(Empresa, Revenda, FatOperacao, BancoDados,
                                                               TipoIntegracao, cbPfMensagem, Tipo, TestaCaixaAberto);
    }
    void AtualizaEstatisticaCliente(int Cliente, const QString& BancoDados, rtl::TDateTime Data) override {
        // Only the client number is recorded; the date argument is left out, so a recorded line
        // does not depend on the processing date.
        Anota(QStringLiteral("AtualizaEstatisticaCliente %1").arg(Cliente));
        if (SeguimentosReais) TdmIntegracaoFinanceiraServer::AtualizaEstatisticaCliente(Cliente, BancoDados, Data);
    }
    void AtualizaIndiceTituloVeiculo(int Empresa, int Revenda, const QString& BancoDados, int FatOperacao) override {
        Anota(QStringLiteral("AtualizaIndiceTituloVeiculo %1").arg(FatOperacao));
        if (SeguimentosReais)
            TdmIntegracaoFinanceiraServer::AtualizaIndiceTituloVeiculo(Empresa, Revenda, BancoDados, FatOperacao);
    }
    void AjustaVencimentoTituloVeiculo(int Empresa, int Revenda, const QString& BancoDados, int FatOperacao) override {
        Anota(QStringLiteral("AjustaVencimentoTituloVeiculo %1").arg(FatOperacao));
        if (SeguimentosReais)
            TdmIntegracaoFinanceiraServer::AjustaVencimentoTituloVeiculo(Empresa, Revenda, BancoDados, FatOperacao);
    }
    // Records the contact, not the operation: for operation 2001 the tests expect
    // "AjustaVencimentoGarantiaUsado 55".
    void AjustaVencimentoGarantiaUsado(int Empresa, int Revenda, const QString& BancoDados, int Contato) override {
        Anota(QStringLiteral("AjustaVencimentoGarantiaUsado %1").arg(Contato));
        if (SeguimentosReais)
            TdmIntegracaoFinanceiraServer::AjustaVencimentoGarantiaUsado(Empresa, Revenda, BancoDados, Contato);
    }
    bool GeraTitulosFormulaCusteio(int Empresa, int Revenda, TDBXCallback* cbPfMensagem, dal::TSQLConnection* Conexao,
                                   const QString& BancoDados, int FatOperacao) override {
        Anota(QStringLiteral("GeraTitulosFormulaCusteio %1").arg(FatOperacao));
        // With SeguimentosReais false the short-circuit answers true without running the base
        // step, so the recorded road never reports a formula failure; with it set, the base step's
        // answer is returned.
        return !SeguimentosReais || TdmIntegracaoFinanceiraServer::GeraTitulosFormulaCusteio(
                                        Empresa, Revenda, cbPfMensagem, Conexao, BancoDados, FatOperacao);
    }
    void CancelaIntegracaoFinanceira(int Empresa, int Revenda, int FatOperacao, const QString& BancoDados,
                                     QChar TipoIntegracao, rtl::TDateTime Data, TDBXCallback* cbPfMensagem,
                                     int pUsuario) override {
        // The user passed to the call is part of the line, so a test can check whose cancellation
        // was requested, e.g. "CancelaIntegracaoFinanceira C 2001 7".
        Anota(
            QStringLiteral("CancelaIntegracaoFinanceira %1 %2 %3").arg(TipoIntegracao).arg(FatOperacao).arg(pUsuario));
        if (CancelamentoReal)
            TdmIntegracaoFinanceiraServer::CancelaIntegracaoFinanceira(Empresa, Revenda, FatOperacao, BancoDados,
                                                                       TipoIntegracao, Data, cbPfMensagem, pUsuario);
    }
    void ProcessaDevolucao(int Empresa, int Revenda, int FatOperacao, const QString& BancoDados, QChar TipoIntegracao,
                           TDBXCallback* cbPfMensagem) override {
        // Records the kind this step receives, which for a return is the rewritten one: a call
        // with kind "N" on operation 3002 records "ProcessaDevolucao D 3002".
        Anota(QStringLiteral("ProcessaDevolucao %1 %2").arg(TipoIntegracao).arg(FatOperacao));
        if (TitulosReais)
            TdmIntegracaoFinanceiraServer::ProcessaDevolucao(Empresa, Revenda, FatOperacao, BancoDados, TipoIntegracao,
                                                             cbPfMensagem);
    }

private:
    void Anota(const QString& passo) {
        passos << passo;
        // An unset Passo is skipped. section(' ', 0, 0) strips the arguments, so
        // "GeraTitulosCondicao N 2001" reaches Passo as "GeraTitulosCondicao" and tests can match
        // on the bare step name.
        if (Passo) Passo(passo.section(' ', 0, 0));
    }
};
