#include "data/general/dm_geral_bd_server.h"

using namespace dal;

TdmGeralBDServer* dmGeralBDServer = nullptr;

const QList<TServerDataSet>& TdmGeralBDServer::DataSets() {
    const TProviderOptions texto = poAllowCommandText;
    const TProviderOptions textoAspas = poAllowCommandText | poUseQuoteChar;
    static const QList<TServerDataSet> lista{
        {"sdsRevenda",
         "select EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, QTD_PEDIDA, DEMANDA_MEDIA, QTD_CONTABIL DISPONIVEL "
         "from PEC_ITEM_REVENDA where EMPRESA = :EMPRESA and ITEM_ESTOQUE = :ITEM_ESTOQUE order by REVENDA",
         {},
         upWhereKeyOnly},
        // The screens send their own part-list text; the design text selects no row.
        {"sdsSelPeca",
         "select PIE.EMPRESA, PIE.ITEM_ESTOQUE, PIE.ITEM_ESTOQUE_PUB, PIE.DES_ITEM_ESTOQUE, PIE.UNIDADE_MEDIDA, "
         "PIE.PRECO_PUBLICO_ATUAL PRECO, PIE.PRECO_GARANTIA, PIE.PRECO_A_VISTA, PIE.PRECO_ALTERNATIVO, "
         "PIE.ITEM_ESTOQUE_SUBSTITUTO, PIE.CODIGO_TRIBUTACAO_S, PIE.GRUPO_DESCONTO, PGD.PCT_DESCONTO, "
         "PGD.PCT_DESCONTO_VENDA, PIE.GRUPO, PG.DES_GRUPO "
         "from PEC_ITEM_ESTOQUE PIE "
         "left join PEC_GRUPO_DESCONTO PGD on PGD.EMPRESA = PIE.EMPRESA and PGD.GRUPO_DESCONTO = PIE.GRUPO_DESCONTO "
         "left join PEC_GRUPO PG on PG.MARCA = PIE.MARCA and PG.GRUPO = PIE.GRUPO "
         "where PIE.EMPRESA = -1",
         texto},
        {"sdsSelPeca2", {}, texto},
        {"sdsDetPeca",
         "select * from PEC_ITEM_REVENDA where EMPRESA = :EMPRESA and REVENDA = :REVENDA and ITEM_ESTOQUE = "
         ":ITEM_ESTOQUE",
         texto, upWhereKeyOnly},
        {"sdsAlternativa",
         "select PIA.EMPRESA, PIA.ITEM_ESTOQUE, PIA.ITEM_ESTOQUE_REFERENCIADO, PIA.COD_REFERENCIA_MBB, "
         "PIE.ITEM_ESTOQUE_PUB, PIR.REVENDA, PIE.PRECO_PUBLICO_ATUAL PRECO, PIE.PRECO_ALTERNATIVO "
         "from PEC_ITEM_ALTERNATIVO PIA "
         "join PEC_ITEM_ESTOQUE PIE on PIE.EMPRESA = PIA.EMPRESA and PIE.ITEM_ESTOQUE = PIA.ITEM_ESTOQUE_REFERENCIADO "
         "left join PEC_ITEM_REVENDA PIR on PIR.EMPRESA = PIA.EMPRESA "
         "and PIR.ITEM_ESTOQUE = PIA.ITEM_ESTOQUE_REFERENCIADO "
         "where PIA.EMPRESA = :EMPRESA and PIA.ITEM_ESTOQUE = :ITEM_ESTOQUE",
         texto},
        {"sdsKitCon",
         "select PK.EMPRESA PK_EMPRESA, PK.KIT, PK.ITEM_ESTOQUE, PK.QUANTIDADE, PK.VAL_UNITARIO, "
         "IE.ITEM_ESTOQUE IE_ITEM_ESTOQUE, IE.ITEM_ESTOQUE_PUB, IE.DES_ITEM_ESTOQUE, IE.UNIDADE_MEDIDA, "
         "IE.PRECO_PUBLICO_ATUAL PRECO "
         "from PEC_PECAS_KIT PK "
         "join PEC_ITEM_RELACAO IR on IR.EMPRESA = PK.EMPRESA and IR.ITEM_PUBLICO = PK.ITEM_ESTOQUE "
         "join PEC_ITEM_ESTOQUE IE on IE.EMPRESA = IR.EMPRESA and IE.ITEM_ESTOQUE = IR.ITEM_ESTOQUE "
         "where PK.EMPRESA = :EMPRESA and PK.KIT = :KIT order by IE.ITEM_ESTOQUE_PUB",
         texto},
        {"sdsMensagemRec",
         "select * from GER_MENSAGEM where DTA_MENSAGEM >= :DataIni and USUARIO_DESTINO = :Usuario",
         {},
         upWhereKeyOnly},
        {"sdsMensagemEnv",
         "select * from GER_MENSAGEM where DTA_MENSAGEM >= :DataIni and USUARIO_ORIGEM = :Usuario",
         {},
         upWhereKeyOnly},
        {"sdsMensagemRec2", {}, texto, upWhereKeyOnly},
        {"sdsObjetivoDepartamento", "select EMPRESA from GER_OBJETIVO_DEPARTAMENTO where EMPRESA = -1", textoAspas,
         upWhereKeyOnly},
        {"sdsCustoRentabilidade", "select EMPRESA from GER_CUSTO_RENTABILIDADE where EMPRESA = -1", textoAspas,
         upWhereKeyOnly},
        {"sdsCustoRentabilidadeLote", "select EMPRESA from GER_CUSTO_RENTABILIDADE_LOTE where EMPRESA = -1", textoAspas,
         upWhereKeyOnly},
        {"sdsItensPromo", {}, texto},
        {"sdsAux", {}, texto},
        // Work data sets of the server methods.
        {"sdsConsultaLoc", {}, {}, upWhereAll, false},
        {"sdsConsultaLoc1", {}, {}, upWhereAll, false},
    };
    return lista;
}

TdmGeralBDServer::TdmGeralBDServer(QObject* owner, TSQLConnection* conexao)
    : TServerModule(owner, QStringLiteral("dmGeralBDServer"), ServerModulePolicy(QStringLiteral("TdmGeralBDServer")),
                    conexao) {
    CriaDataSets(DataSets());
    const QStringList itemRevenda{QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("ITEM_ESTOQUE")};
    DeclaraChave({QStringLiteral("sdsRevenda"), QStringLiteral("sdsDetPeca")}, {itemRevenda, false, {}});
    DeclaraChave({QStringLiteral("sdsMensagemRec"), QStringLiteral("sdsMensagemEnv")},
                 {{QStringLiteral("DTA_MENSAGEM"), QStringLiteral("USUARIO_ORIGEM"), QStringLiteral("USUARIO_DESTINO")},
                  false,
                  {}});
    const QStringList planejamento{QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("DEPARTAMENTO"),
                                   QStringLiteral("ANO_MES")};
    DeclaraChave({QStringLiteral("sdsObjetivoDepartamento"), QStringLiteral("sdsCustoRentabilidade")},
                 {planejamento, true, {}});
    DeclaraChave({QStringLiteral("sdsCustoRentabilidadeLote")},
                 {planejamento + QStringList{QStringLiteral("LOTE_ECONOMICO")}, true, {}});
    DataModuleCreate();
    if (!dmGeralBDServer) dmGeralBDServer = this;
}

TdmGeralBDServer::~TdmGeralBDServer() {
    if (dmGeralBDServer == this) dmGeralBDServer = nullptr;
    DSServerModuleDestroy();
}
