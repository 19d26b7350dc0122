#pragma once

// The statements of the workshop periodic-service schedule (the rebuild of a vehicle's schedule, the revision
// counts, the odometer check and the revision contacts), in the words of each database kind. What differs between
// the kinds is one row of a table (month addition, the sale date as a date, the kilometre date, the fixed dates);
// the fragments every statement shares (the cycle join, the scope filters, the row scopes) are built once here.
// On Firebird the chassis, brand, family and model reach the database bound (":CHASSI", ... in the set statements
// and queries, "?" in the statements run once per row, prepared once); the kinds that exist here only as text get
// every value written in through the one quoting helper.

#include <QString>
#include <QVariant>
#include <QVariantList>

#include "platform/data/param.h"
#include "platform/rtl/date_time.h"

// The vehicles a statement reaches: one chassis (the filters are then ignored), or those of the filters, each
// applied only when it is not empty (no chassis and no filter: every followed vehicle that has a cycle).
struct TEscopoPeriodicos {
    QString Chassi, Marca, Familia, Modelo;
    QString TabelaPeriodico; // the periodic table's number as text; see Tabela()

    // The periodic table's number: 0 when empty; a text that is not a whole number raises rtl::EConvertError
    // naming it (before any statement is built with it).
    int Tabela() const;
};

// One statement with the values of its "?" marks, in order (none when the values are written into its text).
struct TComandoPeriodicos {
    QString Texto;
    QVariantList Valores;
};

struct TDialetoPeriodicos;

class TSqlPeriodicos {
public:
    // banco: the session's database kind ("ORACLE", "INTERBASE", "SQLSERVER", "DB2"; another raises rtl::Exception).
    // literais: values written into the texts on Firebird too (the reference script of the benchmark).
    TSqlPeriodicos(const QString& banco, TEscopoPeriodicos escopo, bool literais = false);

    const TEscopoPeriodicos& Escopo() const { return escopo_; }
    bool Vinculado() const { return !literais_; }
    // The named values the texts may hold (CHASSI, MARCA, FAMILIA, MODELO); empty when they are written in.
    dal::TParams Parametros() const;

    // --- the rebuild, step by step ---
    QString DataVenda() const;                                                  // 2: the sale date of the chassis
    QString NovaLeitura(int kmMedia, int kmAtual, rtl::TDateTime quando) const; // 2: the new reading
    QString ExcluiPendentesSemContato() const;                                  // 3
    QString ExcluiItensInaplicaveis() const;                                    // 4
    QString ExcluiRealizados() const;                                           // 5
    QString LimpaUltimaRevisao() const;                                         // 5
    QString InserePendentes() const;                                            // 6
    QString PendentesComKmDiferente() const;                                    // 7: CHASSI, KM, TIPO_REVISAO_SERVICO
    // 7 and 11: the kilometres of one schedule row.
    TComandoPeriodicos AtualizaKm(const QVariant& chassi, const QVariant& tipo, const QVariant& km) const;
    // 8: the revisions realised by work orders, and what each one writes.
    QString RevisoesRealizadas() const;
    TComandoPeriodicos MarcaRealizada(const QVariant& empresa, const QVariant& revenda, const QVariant& contato,
                                      const QVariant& chassi, const QVariant& tipo, bool resetaData,
                                      rtl::TDateTime emissao, const QVariant& kmRevisao) const;
    TComandoPeriodicos AtualizaUltimaRevisao(const QVariant& chassi, int difKm, rtl::TDateTime emissao,
                                             const QVariant& qtdMeses) const;
    QString DatasDesdeUltimaRevisao() const;             // 9
    QString DatasDesdeVenda() const;                     // 10
    QString KmAposRevisao() const;                       // 11: CHASSI, TIPO_REVISAO_SERVICO, NOVA_KM
    QString DatasPelaKm(bool atualizarRealizados) const; // 12
    QString DatasSoKm() const;                           // 13
    QString Classifica(bool porKm) const;                // 14: 'K' (true) or 'T'

    // --- revision counts, odometer check, revision contacts (the chassis of the scope) ---
    QString ContatosDaTabela(int tabela) const;
    TComandoPeriodicos AtualizaTipoContato(const QVariant& empresa, const QVariant& revenda, const QVariant& contato,
                                           const QVariant& tipo) const;
    TComandoPeriodicos VinculaContato(const QVariant& empresa, const QVariant& revenda, const QVariant& contato,
                                      const QVariant& chassi, const QVariant& tipo) const;
    QString LeituraFicha() const;
    QString RevisoesDevidas(qint64 kmEstimada, qint64 meses) const;
    QString RevisoesFeitas() const;
    QString DataUltimaOS() const;
    QString UltimaOS(rtl::TDateTime emissao) const;

private:
    // A value of the scope: a named parameter, or the quoted text.
    QString Valor(const char* nome, const QString& valor) const;
    // A value of a per-row statement: a "?" mark with the value kept, or the value written in.
    QString Marca(TComandoPeriodicos& c, const QVariant& valor) const;
    QString Data(rtl::TDateTime d) const;
    // The cycle join over FICHA (the follow-up record under that name), MO, FAM, OCM, OCMA and, with itens, ITENS.
    QString JuncaoCiclo(const QString& ficha, bool itens, bool comUltimaRevisao = false) const;
    QString Filtros() const;
    QString EscopoPeriodicos() const; // " and ..." on OFI_FICHA_PERIODICOS
    QString EscopoSeguimento() const; // a condition on OFI_FICHA_SEGUIMENTO
    QString EscopoJuncao() const;     // " and ..." on a statement that joins FICHA
    QString SomaMeses(const QString& base, const QString& meses) const;
    QString DataKm(bool truncada) const;
    QString CondicaoTipo(const char* considera) const;
    static QString Tabelas(bool itens);

    const TDialetoPeriodicos& d_;
    QString banco_;
    TEscopoPeriodicos escopo_;
    bool literais_;
    int tabela_;
};
