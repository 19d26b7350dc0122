-- Tables shared with the accounting, management and manufacturer integrations.
-- Text widths not given elsewhere follow the schema conventions (codes 10-20, names 60, e-mail 100,
-- folders and addresses 255, remarks 1000); yes/no columns are VARCHAR(1). Passwords and keys are stored
-- enciphered ("v1:" + base64), so their columns are sized for the ciphertext.

-- Key taken from how the rows are used: one row per key value.
CREATE TABLE CHR_XML (
    ID_CHR_XML                      INTEGER NOT NULL,
    CONTADOR                        INTEGER,
    EMPRESA                         INTEGER,
    NUMERO_NOTA_FISCAL              INTEGER,
    REVENDA                         INTEGER,
    SERIE_NOTA_FISCAL               VARCHAR(5),
    STATUS_ENVIO                    VARCHAR(10),
    STATUS_NOTA                     VARCHAR(10),
    TIPO_NOTA                       VARCHAR(10),
    TIPO_TRANSACAO                  VARCHAR(5),
    CONSTRAINT PK_CHR_XML PRIMARY KEY (ID_CHR_XML)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE CTB_CONTA (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CONTA                           VARCHAR(30) NOT NULL,
    NIVEL                           VARCHAR(1),
    CONSTRAINT PK_CTB_CONTA PRIMARY KEY (EMPRESA, REVENDA, CONTA)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE CTB_LANCAMENTO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    ANO_MES                         INTEGER NOT NULL,
    LANCAMENTO                      INTEGER NOT NULL,
    HIS_COMPLEMENTAR                VARCHAR(1000),
    OPERACAO                        INTEGER,
    REVENDA_OPERACAO                INTEGER,
    CONSTRAINT PK_CTB_LANCAMENTO PRIMARY KEY (EMPRESA, REVENDA, ANO_MES, LANCAMENTO)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE CTB_REL_CCUSTO_DEPTO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CENTRO_CUSTO                    INTEGER NOT NULL,
    DEPARTAMENTO                    INTEGER NOT NULL,
    CONSTRAINT PK_CTB_REL_CCUSTO_DEPTO PRIMARY KEY (EMPRESA, REVENDA, CENTRO_CUSTO, DEPARTAMENTO)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE EIS_CENTROCUSTO (
    EMPRESA                         INTEGER NOT NULL,
    CODIGO                          VARCHAR(6) NOT NULL,
    CODCCUSTO                       VARCHAR(30) NOT NULL,
    CONSTRAINT PK_EIS_CENTROCUSTO PRIMARY KEY (EMPRESA, CODIGO, CODCCUSTO)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE EIS_CONTA (
    EMPRESA                         INTEGER NOT NULL,
    CODIGO                          VARCHAR(6) NOT NULL,
    CODCONTA                        VARCHAR(30) NOT NULL,
    CONSTRAINT PK_EIS_CONTA PRIMARY KEY (EMPRESA, CODIGO, CODCONTA)
);

-- Key taken from how the rows are used: one row per key value.
CREATE TABLE EIS_PREVRESULTADO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    ANOMES                          INTEGER NOT NULL,
    CCUSTO                          VARCHAR(30) NOT NULL,
    CCONTAB                         VARCHAR(30) NOT NULL,
    VALOR                           NUMERIC(15,2),
    CONSTRAINT PK_EIS_PREVRESULTADO PRIMARY KEY (EMPRESA, REVENDA, ANOMES, CCUSTO, CCONTAB)
);

-- Key taken from how the rows are used: one row per key value.
CREATE TABLE FIA_XML (
    ID_FIA_XML                      INTEGER NOT NULL,
    CONTADOR                        INTEGER,
    EMPRESA                         INTEGER,
    NUMERO_NOTA_FISCAL              INTEGER,
    REVENDA                         INTEGER,
    SERIE_NOTA_FISCAL               VARCHAR(5),
    STATUS_ENVIO                    VARCHAR(10),
    STATUS_NOTA                     VARCHAR(10),
    TIPO_NOTA                       VARCHAR(10),
    TIPO_TRANSACAO                  VARCHAR(5),
    CONSTRAINT PK_FIA_XML PRIMARY KEY (ID_FIA_XML)
);

CREATE TABLE GMC_AVISO_VENDA (
    EMPRESA                         INTEGER NOT NULL,
    VEICULO                         VARCHAR(20) NOT NULL,
    BONUS_FABRICA                   NUMERIC(15,2),
    BONUS_GMCARD                    NUMERIC(15,2),
    DTA_GERACAO                     TIMESTAMP,
    DTA_RETORNO                     TIMESTAMP,
    ERRO_RETORNO                    VARCHAR(1000),
    FORMA_PAGAMENTO                 INTEGER,
    NUMERO_LEASING                  VARCHAR(20),
    NUMERO_NF_GMB                   VARCHAR(20),
    ORIGEM_AVISO                    VARCHAR(10),
    STATUS_RETORNO                  VARCHAR(10),
    TIPO_USO                        VARCHAR(1),
    TIPO_VENDA                      INTEGER,
    TRANSF_CONCESSIONARIA           VARCHAR(1),
    VEICULO_TROCA                   VARCHAR(1),
    CONSTRAINT PK_GMC_AVISO_VENDA PRIMARY KEY (EMPRESA, VEICULO)
);

CREATE TABLE GMC_PARAMETRO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    DIR_SAIDA_CONNECT               VARCHAR(255),
    NUMERO_DN                       VARCHAR(6),
    TOLERANCIA_NP                   INTEGER,
    USU_EMAIL_NP                    VARCHAR(100),
    CONSTRAINT PK_GMC_PARAMETRO PRIMARY KEY (EMPRESA, REVENDA)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE HON_PARAMETRO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    GERAR_TITULOS_NFVEIC            VARCHAR(1),
    CONSTRAINT PK_HON_PARAMETRO PRIMARY KEY (EMPRESA, REVENDA)
);

-- Key taken from how the rows are used: one row per key value.
CREATE TABLE ITC_NF (
    ID_NF                           INTEGER NOT NULL,
    COD_EMPRESA                     INTEGER,
    COD_REVENDA                     INTEGER,
    CONTADOR                        INTEGER,
    DESCRICAO                       VARCHAR(1000),
    -- Chosen: holds a module file name ("ZqISugarMitsubishi.dll" is 22 characters).
    MODULO                          VARCHAR(60),
    NRO_NF                          INTEGER,
    SERIE_NF                        VARCHAR(5),
    STATUS                          VARCHAR(10),
    TIPO                            VARCHAR(10),
    TIPO_TRANSACAO                  VARCHAR(5),
    CONSTRAINT PK_ITC_NF PRIMARY KEY (ID_NF)
);

-- Key taken from how the rows are used: one row per key value.
CREATE TABLE IWS_COMANDO (
    ID                              INTEGER NOT NULL,
    COMPLEMENTO_SQL                 VARCHAR(1000),
    PROCESSO                        VARCHAR(60),
    STATUS                          VARCHAR(10),
    CONSTRAINT PK_IWS_COMANDO PRIMARY KEY (ID)
);

-- Surrogate key chosen: ID_SAP_RETORNO, filled from GEN_IWS_SAP_RETORNO when an insert leaves it out.
-- Width chosen: ID_REGISTRO holds "LC" followed by the customer number.
CREATE TABLE IWS_SAP_RETORNO (
    ID_SAP_RETORNO                  BIGINT NOT NULL,
    ID_REGISTRO                     VARCHAR(20),
    MESSAGE_V1                      VARCHAR(255),
    MESSAGE_V2                      VARCHAR(255),
    MESSAGE_V3                      VARCHAR(255),
    MESSAGE_V4                      VARCHAR(255),
    CONSTRAINT PK_IWS_SAP_RETORNO PRIMARY KEY (ID_SAP_RETORNO)
);

-- Surrogate key chosen: ID_CONTRATO_MOVIMENTO, filled from GEN_LOC_CONTRATO_MOVIMENTO when an insert leaves it out.
CREATE TABLE LOC_CONTRATO_MOVIMENTO (
    ID_CONTRATO_MOVIMENTO           BIGINT NOT NULL,
    CONTADOR                        INTEGER,
    EMPRESA                         INTEGER,
    NUMERO_NOTA_FISCAL              INTEGER,
    REVENDA                         INTEGER,
    SERIE_NOTA_FISCAL               VARCHAR(5),
    TIPO_LANCAMENTO                 INTEGER,
    TIPO_TRANSACAO                  VARCHAR(5),
    VAL_LANCAMENTO                  NUMERIC(15,2),
    CONSTRAINT PK_LOC_CONTRATO_MOVIMENTO PRIMARY KEY (ID_CONTRATO_MOVIMENTO)
);

-- Key taken from how the rows are used: one row per key value.
CREATE TABLE LOC_PARAMETRO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    METODO_CONSISTE_MOV             VARCHAR(1),
    MODELO_BLOQUETO                 INTEGER,
    MODELO_NFLOCACAO                INTEGER,
    CONSTRAINT PK_LOC_PARAMETRO PRIMARY KEY (EMPRESA, REVENDA)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE LOC_TIPO_LANCAMENTO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    TIPO_LANCAMENTO                 INTEGER NOT NULL,
    FATURAR                         VARCHAR(1),
    NATUREZA                        VARCHAR(1),
    CONSTRAINT PK_LOC_TIPO_LANCAMENTO PRIMARY KEY (EMPRESA, REVENDA, TIPO_LANCAMENTO)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE MIT_PARAMETRO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    INTEGRA_SUGAR                   VARCHAR(1),
    CONSTRAINT PK_MIT_PARAMETRO PRIMARY KEY (EMPRESA, REVENDA)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE REN_PARAMETRO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    NOVA_GARANTIA                   VARCHAR(1),
    CONSTRAINT PK_REN_PARAMETRO PRIMARY KEY (EMPRESA, REVENDA)
);

-- Surrogate key chosen: ID_NOTAS_FA3, filled from GEN_VWB_NOTAS_FA3 when an insert leaves it out.
CREATE TABLE VWB_NOTAS_FA3 (
    ID_NOTAS_FA3                    BIGINT NOT NULL,
    CLIENTE                         INTEGER,
    DUPLICATA                       VARCHAR(4),
    EMPRESA                         INTEGER,
    REVENDA                         INTEGER,
    TIPO                            VARCHAR(10),
    TITULO                          INTEGER,
    CONSTRAINT PK_VWB_NOTAS_FA3 PRIMARY KEY (ID_NOTAS_FA3)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE VWB_PARAMETRO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    AUTOPART                        VARCHAR(1),
    CONSTRAINT PK_VWB_PARAMETRO PRIMARY KEY (EMPRESA, REVENDA)
);

-- Surrogate key chosen: ID_PEDIDO, filled from GEN_VWB_PEDIDO when an insert leaves it out.
CREATE TABLE VWB_PEDIDO (
    ID_PEDIDO                       BIGINT NOT NULL,
    CONTADOR                        INTEGER,
    EMPRESA                         INTEGER,
    NUMERO_NOTA_FISCAL              INTEGER,
    REVENDA                         INTEGER,
    SERIE_NOTA_FISCAL               VARCHAR(5),
    TIPO_TRANSACAO                  VARCHAR(5),
    CONSTRAINT PK_VWB_PEDIDO PRIMARY KEY (ID_PEDIDO)
);

-- Surrogate key chosen: ID_PEDIDO_RECEBIDO, filled from GEN_VWB_PEDIDO_RECEBIDO when an insert leaves it out.
CREATE TABLE VWB_PEDIDO_RECEBIDO (
    ID_PEDIDO_RECEBIDO              BIGINT NOT NULL,
    CONTADOR                        INTEGER,
    EMPRESA                         INTEGER,
    NUMERO_NOTA_FISCAL              INTEGER,
    REVENDA                         INTEGER,
    SERIE_NOTA_FISCAL               VARCHAR(5),
    TIPO_TRANSACAO                  VARCHAR(5),
    CONSTRAINT PK_VWB_PEDIDO_RECEBIDO PRIMARY KEY (ID_PEDIDO_RECEBIDO)
);

-- Surrogate key chosen: ID_PEDIDO_TERCEIRO, filled from GEN_VWB_PEDIDO_TERCEIRO when an insert leaves it out.
CREATE TABLE VWB_PEDIDO_TERCEIRO (
    ID_PEDIDO_TERCEIRO              BIGINT NOT NULL,
    CONTADOR                        INTEGER,
    EMPRESA                         INTEGER,
    NUMERO_NOTA_FISCAL              INTEGER,
    REVENDA                         INTEGER,
    SERIE_NOTA_FISCAL               VARCHAR(5),
    TIPO_TRANSACAO                  VARCHAR(5),
    CONSTRAINT PK_VWB_PEDIDO_TERCEIRO PRIMARY KEY (ID_PEDIDO_TERCEIRO)
);

-- Surrogate key chosen: ID_VENDA_NORMAL_NF, filled from GEN_VWB_VENDA_NORMAL_NF when an insert leaves it out.
CREATE TABLE VWB_VENDA_NORMAL_NF (
    ID_VENDA_NORMAL_NF              BIGINT NOT NULL,
    CONTADOR                        INTEGER,
    EMPRESA                         INTEGER,
    NUMERO_NOTA_FISCAL              INTEGER,
    REVENDA                         INTEGER,
    SERIE_NOTA_FISCAL               VARCHAR(5),
    TIPO_TRANSACAO                  VARCHAR(5),
    CONSTRAINT PK_VWB_VENDA_NORMAL_NF PRIMARY KEY (ID_VENDA_NORMAL_NF)
);
