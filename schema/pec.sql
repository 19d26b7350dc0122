-- Parts: catalogue, stock, orders, counter sales, repurchases.
-- Text widths not given elsewhere follow the schema conventions (codes 10-20, names 60, e-mail 100,
-- folders and addresses 255, remarks 1000); yes/no columns are VARCHAR(1). Passwords and keys are stored
-- enciphered ("v1:" + base64), so their columns are sized for the ciphertext.

-- Surrogate key chosen: ID_CUM_NF_ORDEM_ITEM, filled from GEN_CUM_NF_ORDEM_ITEM when an insert leaves it out.
CREATE TABLE CUM_NF_ORDEM_ITEM (
    ID_CUM_NF_ORDEM_ITEM            BIGINT NOT NULL,
    CONTATO                         INTEGER,
    EMPRESA                         INTEGER,
    REVENDA                         INTEGER,
    STATUS                          VARCHAR(10),
    CONSTRAINT PK_CUM_NF_ORDEM_ITEM PRIMARY KEY (ID_CUM_NF_ORDEM_ITEM)
);

CREATE TABLE CUM_PARAMETRO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    FREQUENCIA_ENV                  INTEGER,
    FREQUENCIA_IMP                  INTEGER,
    QTD_CONTROLE_SALDO_ITENS        INTEGER,
    CONSTRAINT PK_CUM_PARAMETRO PRIMARY KEY (EMPRESA, REVENDA)
);

-- Surrogate key chosen: ID_CUM_PARTNET, filled from GEN_CUM_PARTNET when an insert leaves it out.
CREATE TABLE CUM_PARTNET (
    ID_CUM_PARTNET                  BIGINT NOT NULL,
    CONTADOR_SAIDA                  INTEGER,
    EMPRESA                         INTEGER,
    ITEM_ESTOQUE_CUMMINS            VARCHAR(20),
    ITEM_SUBSTITUTO_CUMMINS         VARCHAR(20),
    NUMERO_NOTA_SAIDA               INTEGER,
    ORDEM_NOTA_SAIDA                INTEGER,
    PEDIDO                          VARCHAR(20),
    QTD_ATENDIDA                    INTEGER,
    QTD_SELECAO                     INTEGER,
    QUANTIDADE_BO                   INTEGER,
    REVENDA                         INTEGER,
    SERIE_NOTA_SAIDA                VARCHAR(5),
    SITUACAO_ITEM                   VARCHAR(10),
    TIPO_TRANSACAO_SAIDA            VARCHAR(5),
    CONSTRAINT PK_CUM_PARTNET PRIMARY KEY (ID_CUM_PARTNET)
);

-- Surrogate key chosen: ID_GMC_RECOMPRA, filled from GEN_GMC_RECOMPRA when an insert leaves it out.
CREATE TABLE GMC_RECOMPRA (
    ID_GMC_RECOMPRA                 BIGINT NOT NULL,
    CONTADOR_SAIDA                  INTEGER,
    EMPRESA                         INTEGER,
    NUMERO_NOTA_SAIDA               INTEGER,
    NUMERO_ORDEM_RETORNO            INTEGER,
    ORDEM_NOTA_SAIDA                INTEGER,
    REVENDA                         INTEGER,
    SERIE_NOTA_SAIDA                VARCHAR(5),
    SITUACAO_ITEM                   VARCHAR(10),
    TIPO_TRANSACAO_SAIDA            VARCHAR(5),
    CONSTRAINT PK_GMC_RECOMPRA PRIMARY KEY (ID_GMC_RECOMPRA)
);

-- Surrogate key chosen: ID_MBB_RECOMPRA, filled from GEN_MBB_RECOMPRA when an insert leaves it out.
CREATE TABLE MBB_RECOMPRA (
    ID_MBB_RECOMPRA                 BIGINT NOT NULL,
    CONTADOR_SAIDA                  INTEGER,
    EMPRESA                         INTEGER,
    NUMERO_NOTA_SAIDA               INTEGER,
    NUMERO_ORDEM_RETORNO            INTEGER,
    ORDEM_NOTA_SAIDA                INTEGER,
    REVENDA                         INTEGER,
    SERIE_NOTA_SAIDA                VARCHAR(5),
    SITUACAO_ITEM                   VARCHAR(10),
    TIPO_TRANSACAO_SAIDA            VARCHAR(5),
    CONSTRAINT PK_MBB_RECOMPRA PRIMARY KEY (ID_MBB_RECOMPRA)
);

-- Key taken from how the rows are used: one row per key value.
CREATE TABLE PEC_BOUTIQUE_CAPA (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    DOCUMENTO                       INTEGER NOT NULL,
    DATA_EMISSAO                    TIMESTAMP,
    ENTRADA_SAIDA                   VARCHAR(1),
    OBSERVACAO                      VARCHAR(1000),
    TIPO                            VARCHAR(10),
    USUARIO                         INTEGER,
    CONSTRAINT PK_PEC_BOUTIQUE_CAPA PRIMARY KEY (EMPRESA, REVENDA, DOCUMENTO)
);

-- Key taken from how the rows are used: one row per key value.
CREATE TABLE PEC_BOUTIQUE_ITEM (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    DOCUMENTO                       INTEGER NOT NULL,
    SEQUENCIA                       INTEGER NOT NULL,
    ITEM_ESTOQUE                    INTEGER,
    ORDEM                           INTEGER,
    QUANTIDADE                      NUMERIC(15,3),
    CONSTRAINT PK_PEC_BOUTIQUE_ITEM PRIMARY KEY (EMPRESA, REVENDA, DOCUMENTO, SEQUENCIA)
);

CREATE TABLE PEC_CATEGORIA (
    EMPRESA                         INTEGER NOT NULL,
    CATEGORIA                       VARCHAR(10) NOT NULL,
    DES_CATEGORIA                   VARCHAR(60),
    PCT_MARGEM_LUCRO                NUMERIC(9,4),
    CONSTRAINT PK_PEC_CATEGORIA PRIMARY KEY (EMPRESA, CATEGORIA)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE PEC_CHECKLIST (
    EMPRESA                         INTEGER NOT NULL,
    CHECKLIST                       VARCHAR(20) NOT NULL,
    DES_CHECKLIST                   VARCHAR(60),
    TIPO                            VARCHAR(1),
    CONSTRAINT PK_PEC_CHECKLIST PRIMARY KEY (EMPRESA, CHECKLIST)
);

CREATE TABLE PEC_CLASS_FISCAL (
    CLASSIFICACAO                   VARCHAR(10) NOT NULL,
    CEST                            VARCHAR(10),
    CONSTRAINT PK_PEC_CLASS_FISCAL PRIMARY KEY (CLASSIFICACAO)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE PEC_CONFIG_IMP (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CONFIGURACAO                    INTEGER NOT NULL,
    ESTANTE_FIM                     INTEGER,
    ESTANTE_INI                     INTEGER,
    IMPRESSORA                      VARCHAR(20),
    NUMERO_FIM                      INTEGER,
    NUMERO_INI                      INTEGER,
    PRATELEIRA_FIM                  VARCHAR(10),
    PRATELEIRA_INI                  VARCHAR(10),
    RUA_FIM                         INTEGER,
    RUA_INI                         INTEGER,
    ZONA_FIM                        VARCHAR(10),
    ZONA_INI                        VARCHAR(10),
    CONSTRAINT PK_PEC_CONFIG_IMP PRIMARY KEY (EMPRESA, REVENDA, CONFIGURACAO)
);

-- Key taken from how the rows are used: one row per key value.
CREATE TABLE PEC_ESTOQUEINICIAL (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    ITEM_ESTOQUE                    INTEGER NOT NULL,
    ANO                             INTEGER NOT NULL,
    MES                             INTEGER NOT NULL,
    VAL_ESTOQUE                     NUMERIC(15,2),
    QTD_CONTABIL                    NUMERIC(15,3),
    QTD_PEDIDA                      NUMERIC(15,3),
    QTD_RES_OFICINA                 NUMERIC(15,3),
    QTD_NEGOCIACAO                  NUMERIC(15,3),
    QTD_ALOCADA                     NUMERIC(15,3),
    QTD_ORCADA                      NUMERIC(15,3),
    QTD_LITIGIO                     NUMERIC(15,3),
    QTD_TRANSITO                    NUMERIC(15,3),
    QTD_TERCEIROS                   NUMERIC(15,3),
    QTD_PERTENCE_TERCEIROS          NUMERIC(15,3),
    QTD_ENTREGA_FUTURA              NUMERIC(15,3),
    QTD_BOUTIQUE                    NUMERIC(15,3),
    QTD_NEGOCIACAO_BOUTIQUE         NUMERIC(15,3),
    VAL_EST_MOEDA1                  NUMERIC(15,2),
    VAL_EST_MOEDA2                  NUMERIC(15,2),
    VAL_EST_MOEDA3                  NUMERIC(15,2),
    ORDEM_TRANSACAO                 INTEGER,
    BASE_ICMS_RETIDO                NUMERIC(15,2),
    QTD_CONFERENCIA                 NUMERIC(15,3),
    QTD_COMPROMETIDA                NUMERIC(15,3),
    QTD_FABRICACAO                  NUMERIC(15,3),
    PRECO_CUSTO                     NUMERIC(15,4),
    PRECO_PUBLICO                   NUMERIC(15,4),
    VAL_ESTOQUE_SEM_ICMSRET         NUMERIC(15,2),
    VAL_ICMS_RETIDO                 NUMERIC(15,2),
    CONSTRAINT PK_PEC_ESTOQUEINICIAL PRIMARY KEY (EMPRESA, REVENDA, ITEM_ESTOQUE, ANO, MES)
);

CREATE TABLE PEC_GRUPO (
    MARCA                           VARCHAR(10) NOT NULL,
    GRUPO                           VARCHAR(20) NOT NULL,
    CALCULO_PRECO_AUTOMATICO        VARCHAR(10),
    DES_GRUPO                       VARCHAR(60),
    EMPRESA                         INTEGER,
    GRUPO_DA_MONTADORA              VARCHAR(20),
    MODELO                          VARCHAR(20),
    MODELO_CONSUMO                  VARCHAR(20),
    PCT_LUCRO                       NUMERIC(9,4),
    PRECO_AUTOMATICO                VARCHAR(1),
    CONSTRAINT PK_PEC_GRUPO PRIMARY KEY (MARCA, GRUPO)
);

CREATE TABLE PEC_GRUPO_DESCONTO (
    EMPRESA                         INTEGER NOT NULL,
    GRUPO_DESCONTO                  VARCHAR(10) NOT NULL,
    PCT_DESCONTO                    NUMERIC(9,4),
    PCT_DESCONTO_VENDA              NUMERIC(9,4),
    PCT_DESC_MONOFASICAS            NUMERIC(9,4),
    CONSTRAINT PK_PEC_GRUPO_DESCONTO PRIMARY KEY (EMPRESA, GRUPO_DESCONTO)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE PEC_ITEM_ALTERNATIVO (
    EMPRESA                         INTEGER NOT NULL,
    ITEM_ESTOQUE                    INTEGER NOT NULL,
    ITEM_ESTOQUE_REFERENCIADO       INTEGER NOT NULL,
    COD_REFERENCIA_MBB              VARCHAR(20),
    CONSTRAINT PK_PEC_ITEM_ALTERNATIVO PRIMARY KEY (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_REFERENCIADO)
);

CREATE TABLE PEC_ITEM_ARMAZEM (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    ITEM_ESTOQUE                    INTEGER NOT NULL,
    ANO                             INTEGER NOT NULL,
    MES                             INTEGER NOT NULL,
    CLIENTE_ARMAZEM                 INTEGER NOT NULL,
    QUANTIDADE                      NUMERIC(15,3),
    VAL_ESTOQUE                     NUMERIC(15,2),
    CONSTRAINT PK_PEC_ITEM_ARMAZEM PRIMARY KEY (EMPRESA, REVENDA, ITEM_ESTOQUE, ANO, MES, CLIENTE_ARMAZEM)
);

CREATE TABLE PEC_ITEM_ESTOQUE (
    EMPRESA                         INTEGER NOT NULL,
    ITEM_ESTOQUE                    INTEGER NOT NULL,
    ACRESCIMO_DESCONTO              VARCHAR(10),
    ALIQUOTA_IPI                    NUMERIC(9,4),
    BASE_COFINS                     NUMERIC(9,4),
    BASE_PIS                        NUMERIC(9,4),
    CANCELADO_FABRICA               VARCHAR(1),
    CANCEL_DISTRIB                  VARCHAR(1),
    CATEGORIA                       VARCHAR(10),
    CEST                            VARCHAR(10),
    CLASSE_FABRICA                  VARCHAR(20),
    CODIGO_TRIBUTACAO_E             INTEGER,
    CODIGO_TRIBUTACAO_S             INTEGER,
    COD_EAN_GTIN                    VARCHAR(20),
    DATA_PRECO_MARKUP               TIMESTAMP,
    DEMANDA_DIARIA_GMB              NUMERIC(15,3),
    DES_ITEM_ESTOQUE                VARCHAR(60),
    DTA_CANCEL_DISTRIB              TIMESTAMP,
    DTA_DO_CADASTRO                 TIMESTAMP,
    DTA_PRECO_ANTER                 TIMESTAMP,
    DTA_PRECO_ATUAL                 TIMESTAMP,
    FORNECEDOR                      VARCHAR(20),
    GRUPO                           VARCHAR(20),
    GRUPO_DESCONTO                  VARCHAR(10),
    IPI_VENDA                       VARCHAR(1),
    ITEM_DE_FABRICA                 VARCHAR(20),
    ITEM_EDICAO                     VARCHAR(30),
    ITEM_ESTOQUE_PUB                VARCHAR(30),
    ITEM_ESTOQUE_SUBSTITUTO         INTEGER,
    LOTE_ECONOMICO                  VARCHAR(10),
    MARCA                           VARCHAR(10),
    PCT_PIS_IMPORTA                 NUMERIC(9,4),
    POSICAO_FISCAL                  VARCHAR(10),
    PRECO_ALTERNATIVO               NUMERIC(15,4),
    PRECO_A_VISTA                   NUMERIC(15,4),
    PRECO_BASE_GARANTIA             NUMERIC(15,4),
    PRECO_CUSTO                     NUMERIC(15,4),
    PRECO_GARANTIA                  NUMERIC(15,4),
    PRECO_GARANTIA_BALCAO           NUMERIC(15,4),
    PRECO_MARKUP                    NUMERIC(15,4),
    PRECO_PUBLICO_ANTER             NUMERIC(15,4),
    PRECO_PUBLICO_ATUAL             NUMERIC(15,4),
    QTD_EMBALAGEM                   NUMERIC(15,3),
    SITUACAO                        VARCHAR(10),
    SUBSTITUIDO_CITROEN_PEUGEOT     VARCHAR(20),
    SUBSTITUIDO_VNR_FIAT            VARCHAR(20),
    UNIDADE_MEDIDA                  VARCHAR(20),
    UTILIZACAO_ITEM                 VARCHAR(10),
    CONSTRAINT PK_PEC_ITEM_ESTOQUE PRIMARY KEY (EMPRESA, ITEM_ESTOQUE)
);

CREATE TABLE PEC_ITEM_PEDIDO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    PEDIDO                          VARCHAR(20) NOT NULL,
    ITEM_ESTOQUE                    INTEGER NOT NULL,
    CONTATO                         INTEGER,
    DTA_BAIXA                       TIMESTAMP,
    NRO_OS                          INTEGER,
    PERC_DESC_LOTE_ECONOMICO        NUMERIC(9,4),
    QTDE_BAIXADA                    NUMERIC(15,3),
    QTDE_PEDIDA                     NUMERIC(15,3),
    SITUACAO                        VARCHAR(1),
    CONSTRAINT PK_PEC_ITEM_PEDIDO PRIMARY KEY (EMPRESA, REVENDA, PEDIDO, ITEM_ESTOQUE)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE PEC_ITEM_PROMOCAO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    PROMOCAO                        INTEGER NOT NULL,
    ITEM_ESTOQUE                    INTEGER NOT NULL,
    PRECO_PROMOCAO                  NUMERIC(15,4),
    CONSTRAINT PK_PEC_ITEM_PROMOCAO PRIMARY KEY (EMPRESA, REVENDA, PROMOCAO, ITEM_ESTOQUE)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE PEC_ITEM_RELACAO (
    EMPRESA                         INTEGER NOT NULL,
    ITEM_PUBLICO                    INTEGER NOT NULL,
    ITEM_ESTOQUE                    INTEGER NOT NULL,
    CONSTRAINT PK_PEC_ITEM_RELACAO PRIMARY KEY (EMPRESA, ITEM_PUBLICO, ITEM_ESTOQUE)
);

CREATE TABLE PEC_ITEM_REVENDA (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    ITEM_ESTOQUE                    INTEGER NOT NULL,
    BASE_ICMS_RETIDO                NUMERIC(15,2),
    CLASS_ABC                       VARCHAR(5),
    CLASS_XYZ                       VARCHAR(5),
    COD_ITEM_TRANSFERENCIA          VARCHAR(30),
    CUS_ULT_COMPRA                  NUMERIC(15,4),
    CUS_ULT_ENTRADA                 NUMERIC(15,4),
    DEMANDA_BALCAO                  NUMERIC(15,3),
    DEMANDA_MEDIA                   NUMERIC(15,3),
    DEMANDA_MES                     NUMERIC(15,3),
    DEMANDA_OFICINA                 NUMERIC(15,3),
    DEMANDA_TELEMARK                NUMERIC(15,3),
    DTA_PRIM_ENTRADA                TIMESTAMP,
    DTA_SAIDA                       TIMESTAMP,
    DTA_ULT_COMPRA                  TIMESTAMP,
    DTA_ULT_ENTRADA                 TIMESTAMP,
    LOCACAO_ESTANTE                 INTEGER,
    LOCACAO_NUMERO                  INTEGER,
    LOCACAO_PRATELEIRA              VARCHAR(10),
    -- Street, number and shelf are numbers (location ranges compare them as numbers).
    LOCACAO_RUA                     INTEGER,
    LOCACAO_ZONA                    VARCHAR(10),
    OCORRENCIA_VENDAS               NUMERIC(15,3),
    ORDEM_TRANSACAO                 INTEGER,
    PCT_MARGEM_LUCRO                NUMERIC(9,4),
    QTD_ALOCADA                     NUMERIC(15,3),
    QTD_BOUTIQUE                    NUMERIC(15,3),
    QTD_COMPROMETIDA                NUMERIC(15,3),
    QTD_CONFERENCIA                 NUMERIC(15,3),
    QTD_CONTABIL                    NUMERIC(15,3),
    QTD_ENTREGA_FUTURA              NUMERIC(15,3),
    QTD_FABRICACAO                  NUMERIC(15,3),
    QTD_LITIGIO                     NUMERIC(15,3),
    QTD_NEGOCIACAO                  NUMERIC(15,3),
    QTD_NEGOCIACAO_BOUTIQUE         NUMERIC(15,3),
    QTD_ORCADA                      NUMERIC(15,3),
    QTD_ORDEM                       NUMERIC(15,3),
    QTD_PEDIDA                      NUMERIC(15,3),
    QTD_PERTENCE_TERCEIROS          NUMERIC(15,3),
    QTD_RES_OFICINA                 NUMERIC(15,3),
    QTD_TERCEIROS                   NUMERIC(15,3),
    QTD_TRANSITO                    NUMERIC(15,3),
    QTD_ULT_COMPRA                  NUMERIC(15,3),
    QTD_ULT_ENTRADA                 NUMERIC(15,3),
    QTD_VENDA_FUTURA                NUMERIC(15,3),
    VAL_ESTOQUE                     NUMERIC(15,2),
    VAL_ESTOQUE_SEM_ICMSRET         NUMERIC(15,2),
    VAL_EST_MOEDA1                  NUMERIC(15,2),
    VAL_EST_MOEDA2                  NUMERIC(15,2),
    VAL_EST_MOEDA3                  NUMERIC(15,2),
    VAL_ICMS_RETIDO                 NUMERIC(15,2),
    CONSTRAINT PK_PEC_ITEM_REVENDA PRIMARY KEY (EMPRESA, REVENDA, ITEM_ESTOQUE)
);

-- Key taken from how the rows are used: one row per key value.
CREATE TABLE PEC_ITEM_REVENDA_FCI (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    ITEM_ESTOQUE                    INTEGER NOT NULL,
    CODIGO_FCI                      VARCHAR(40) NOT NULL,
    DTA_ENTRADA                     TIMESTAMP,
    PRC_IMPORTACAO_CI               NUMERIC(15,4),
    QTD_ENTRADA                     NUMERIC(15,3),
    QTD_SAIDA                       NUMERIC(15,3),
    CONSTRAINT PK_PEC_ITEM_REVENDA_FCI PRIMARY KEY (EMPRESA, REVENDA, ITEM_ESTOQUE, CODIGO_FCI)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE PEC_KIT (
    EMPRESA                         INTEGER NOT NULL,
    KIT                             INTEGER NOT NULL,
    DES_KIT                         VARCHAR(60),
    VERSAO_CHECKLIST                VARCHAR(20),
    CONSTRAINT PK_PEC_KIT PRIMARY KEY (EMPRESA, KIT)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE PEC_KIT_CHECKLIST (
    EMPRESA                         INTEGER NOT NULL,
    KIT                             INTEGER NOT NULL,
    CHECKLIST                       VARCHAR(20) NOT NULL,
    ORDEM                           INTEGER,
    CONSTRAINT PK_PEC_KIT_CHECKLIST PRIMARY KEY (EMPRESA, KIT, CHECKLIST)
);

CREATE TABLE PEC_LOTE_ECONOMICO (
    EMPRESA                         INTEGER NOT NULL,
    COD_LOTE                        VARCHAR(10) NOT NULL,
    DESCONTO_1                      NUMERIC(9,4),
    DESCONTO_2                      NUMERIC(9,4),
    DESCONTO_3                      NUMERIC(9,4),
    DESCONTO_4                      NUMERIC(9,4),
    DESCONTO_5                      NUMERIC(9,4),
    DESCONTO_MAXIMO                 NUMERIC(9,4),
    CONSTRAINT PK_PEC_LOTE_ECONOMICO PRIMARY KEY (EMPRESA, COD_LOTE)
);

CREATE TABLE PEC_MODELO_REPOSICAO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CLASS_ABC                       VARCHAR(5) NOT NULL,
    CLASS_XYZ                       VARCHAR(5) NOT NULL,
    GIRO_IDEAL                      NUMERIC(15,3),
    PRAZO_ENTREGA                   INTEGER,
    CONSTRAINT PK_PEC_MODELO_REPOSICAO PRIMARY KEY (EMPRESA, REVENDA, CLASS_ABC, CLASS_XYZ)
);

CREATE TABLE PEC_PARAMETRO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    COMPROMETE_ITEM_PENDENTE        VARCHAR(1),
    CONSISTE_DESC_LOTE              VARCHAR(1),
    DATA_ENCERRAMENTO               TIMESTAMP,
    DEPTOS_USAM_PRECO_MARCKUP       VARCHAR(255),
    DES_POLITICA_1                  VARCHAR(60),
    DES_POLITICA_2                  VARCHAR(60),
    DES_POLITICA_3                  VARCHAR(60),
    DES_POLITICA_4                  VARCHAR(60),
    FORMA_CONTATO                   INTEGER,
    NOTIFICACAO_SEM_PEDIDO          VARCHAR(1),
    ORIGEM_TRAFEGO                  INTEGER,
    PCT_POLITICA1_GAR               NUMERIC(9,4),
    PCT_POLITICA2_GAR               NUMERIC(9,4),
    PCT_POLITICA3_GAR               NUMERIC(9,4),
    PCT_POLITICA4_GAR               NUMERIC(9,4),
    PCT_POLITICA_1                  NUMERIC(9,4),
    PCT_POLITICA_2                  NUMERIC(9,4),
    PCT_POLITICA_3                  NUMERIC(9,4),
    PCT_POLITICA_4                  NUMERIC(9,4),
    PRECO_ALTERNATIVO               VARCHAR(20),
    PRECO_A_VISTA                   VARCHAR(20),
    PRECO_GARANTIA                  VARCHAR(20),
    PRECO_PUBLICO_ATUAL             VARCHAR(20),
    SUB_TIPO_CONTATO                INTEGER,
    TIPO_AVISO_RECEBIMENTO          VARCHAR(10),
    TIPO_CONTATO                    INTEGER,
    TRANSACOES_NAO_MOVIMENTA        VARCHAR(255),
    USA_PRECO_MARKUP                VARCHAR(1),
    USUARIO_NOTIFICACAO_SEM_PEDIDO  INTEGER,
    VALOR_MEIO_TURNO                NUMERIC(9,4),
    CONSTRAINT PK_PEC_PARAMETRO PRIMARY KEY (EMPRESA, REVENDA)
);

CREATE TABLE PEC_PECAS_KIT (
    EMPRESA                         INTEGER NOT NULL,
    KIT                             INTEGER NOT NULL,
    ITEM_ESTOQUE                    INTEGER NOT NULL,
    QUANTIDADE                      NUMERIC(15,3),
    VAL_UNITARIO                    NUMERIC(15,4),
    CONSTRAINT PK_PEC_PECAS_KIT PRIMARY KEY (EMPRESA, KIT, ITEM_ESTOQUE)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE PEC_PECA_BALCAO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    ATENDE_BALCAO                   INTEGER NOT NULL,
    ORDEM                           INTEGER NOT NULL,
    ALIQUOTA_ICMS                   NUMERIC(9,4),
    BASE_ICMS                       NUMERIC(15,2),
    BASE_ICMS_FSEE                  NUMERIC(15,2),
    BASE_ICMS_RETIDO                NUMERIC(15,2),
    BASE_IPI                        NUMERIC(15,2),
    CLIENTE_ATENDIMENTO             INTEGER,
    COMPROMETIDO                    VARCHAR(1),
    CONTATO_BOUTIQUE                VARCHAR(1),
    ITEM_ESTOQUE                    INTEGER,
    QTDE_COMPROMETIDA               NUMERIC(15,3),
    QUANTIDADE                      NUMERIC(15,3),
    USUARIO                         INTEGER,
    VALOR_ICMS                      NUMERIC(15,2),
    VALOR_ICMS_RETIDO               NUMERIC(15,2),
    VAL_ICMS_FRETE_SEGURO           NUMERIC(15,2),
    VAL_IPI                         NUMERIC(15,2),
    VAL_ISENTO                      NUMERIC(15,2),
    VAL_ISENTO_FSEE                 NUMERIC(15,2),
    VAL_OUTROS                      NUMERIC(15,2),
    VAL_OUTROS_FSEE                 NUMERIC(15,2),
    VAL_TOTAL                       NUMERIC(15,2),
    CONSTRAINT PK_PEC_PECA_BALCAO PRIMARY KEY (EMPRESA, REVENDA, ATENDE_BALCAO, ORDEM)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE PEC_PEDIDO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    PEDIDO                          VARCHAR(20) NOT NULL,
    TIPO                            VARCHAR(5),
    USUARIO                         INTEGER,
    CONSTRAINT PK_PEC_PEDIDO PRIMARY KEY (EMPRESA, REVENDA, PEDIDO)
);

CREATE TABLE PEC_PRECO_HISTORICO (
    EMPRESA                         INTEGER NOT NULL,
    ITEM_ESTOQUE                    INTEGER NOT NULL,
    DTA_PRECO                       TIMESTAMP NOT NULL,
    PRECO_PUBLICO                   NUMERIC(15,4),
    CONSTRAINT PK_PEC_PRECO_HISTORICO PRIMARY KEY (EMPRESA, ITEM_ESTOQUE, DTA_PRECO)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE PEC_PROMOCAO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    PROMOCAO                        INTEGER NOT NULL,
    DEPARTAMENTOS_VALIDADE          VARCHAR(255),
    DTA_FIM                         TIMESTAMP,
    DTA_INICIO                      TIMESTAMP,
    CONSTRAINT PK_PEC_PROMOCAO PRIMARY KEY (EMPRESA, REVENDA, PROMOCAO)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE PEC_TABELA_PRECO_ITEM (
    EMPRESA                         INTEGER NOT NULL,
    TABELA                          VARCHAR(20) NOT NULL,
    ITEM_ESTOQUE                    INTEGER NOT NULL,
    PRECO                           NUMERIC(15,4),
    CONSTRAINT PK_PEC_TABELA_PRECO_ITEM PRIMARY KEY (EMPRESA, TABELA, ITEM_ESTOQUE)
);
