-- Workshop: attendances, requests, work orders, periodic services.
-- Text widths not given elsewhere follow the schema conventions (codes 10-20, names 60, e-mail 100,
-- folders and addresses 255, remarks 1000); yes/no columns are VARCHAR(1). Passwords and keys are stored
-- enciphered ("v1:" + base64), so their columns are sized for the ciphertext.

-- Surrogate key chosen: ID_OFI_APROVACAO, filled from GEN_OFI_APROVACAO when an insert leaves it out.
CREATE TABLE OFI_APROVACAO (
    ID_OFI_APROVACAO                BIGINT NOT NULL,
    APROVADO                        VARCHAR(1),
    DEPARTAMENTO                    INTEGER,
    EMPRESA                         INTEGER,
    REVENDA                         INTEGER,
    USUARIO_APROV                   INTEGER,
    CONSTRAINT PK_OFI_APROVACAO PRIMARY KEY (ID_OFI_APROVACAO)
);

CREATE TABLE OFI_ATENDIMENTO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CONTATO                         INTEGER NOT NULL,
    CHASSI                          VARCHAR(25),
    CLIENTE_EMISSAO_NF              INTEGER,
    CLIENTE_FATURAMENTO             INTEGER,
    CONTATO_BOUTIQUE                VARCHAR(1),
    DEPARTAMENTO                    INTEGER,
    DTA_AGENDAMENTO                 TIMESTAMP,
    DTA_VALIDADE                    TIMESTAMP,
    ORIGEM                          VARCHAR(1),
    SITUACAO                        INTEGER,
    USUARIO                         INTEGER,
    VENDEDOR                        INTEGER,
    VENDEDOR_AGENDADO               INTEGER,
    CONSTRAINT PK_OFI_ATENDIMENTO PRIMARY KEY (EMPRESA, REVENDA, CONTATO)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE OFI_CATEGORIA_OS (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CATEGORIA_OS                    INTEGER NOT NULL,
    CONSTRAINT PK_OFI_CATEGORIA_OS PRIMARY KEY (EMPRESA, REVENDA, CATEGORIA_OS)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE OFI_CICLO_MODELO (
    ID                              INTEGER NOT NULL,
    DES_FAMILIA                     VARCHAR(60),
    MARCA                           VARCHAR(10),
    MODELO                          VARCHAR(20),
    CONSTRAINT PK_OFI_CICLO_MODELO PRIMARY KEY (ID)
);

-- Surrogate key chosen: ID, filled from GEN_OFI_CICLO_MODELO_ANO when an insert leaves it out.
CREATE TABLE OFI_CICLO_MODELO_ANO (
    ID                              INTEGER NOT NULL,
    ANO_FIM                         INTEGER,
    ANO_INI                         INTEGER,
    DTA_VENDA_FIM                   TIMESTAMP,
    DTA_VENDA_INI                   TIMESTAMP,
    ID_CICLO_MODELO                 INTEGER,
    ID_PERIODICO                    INTEGER,
    CONSTRAINT PK_OFI_CICLO_MODELO_ANO PRIMARY KEY (ID)
);

-- Key taken from how the rows are used: one row per key value.
CREATE TABLE OFI_CICLO_TAB_PERIODICOS (
    ID                              INTEGER NOT NULL,
    REVISAO_RESETA_DATA             VARCHAR(1),
    CONSTRAINT PK_OFI_CICLO_TAB_PERIODICOS PRIMARY KEY (ID)
);

-- Surrogate key chosen: ID, filled from GEN_OFI_CICLO_TAB_PERIODICOS_IT when an insert leaves it out.
CREATE TABLE OFI_CICLO_TAB_PERIODICOS_ITENS (
    ID                              INTEGER NOT NULL,
    GRUPO_MANUTENCAO                VARCHAR(20),
    ID_CICLO_TAB_PERIODICO          INTEGER,
    KM                              INTEGER,
    MAODEOBRA                       VARCHAR(20),
    QTD_MESES                       INTEGER,
    TIPO_REVISAO_SERVICO            INTEGER,
    CONSTRAINT PK_OFI_CICLO_TAB_PERIODICOS_ITE PRIMARY KEY (ID)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE OFI_CONTRATO_CHASSI (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CONTRATO                        VARCHAR(20) NOT NULL,
    CHASSI                          VARCHAR(25) NOT NULL,
    CONSTRAINT PK_OFI_CONTRATO_CHASSI PRIMARY KEY (EMPRESA, REVENDA, CONTRATO, CHASSI)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE OFI_CONTRATO_MANUTENCAO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CONTRATO                        VARCHAR(20) NOT NULL,
    DTA_FINAL                       TIMESTAMP,
    DTA_INICIAL                     TIMESTAMP,
    CONSTRAINT PK_OFI_CONTRATO_MANUTENCAO PRIMARY KEY (EMPRESA, REVENDA, CONTRATO)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE OFI_DEPARTAMENTO_USUARIO_APROV (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    DEPARTAMENTO                    INTEGER NOT NULL,
    USUARIO                         INTEGER NOT NULL,
    CONSTRAINT PK_OFI_DEPARTAMENTO_USUARIO_APR PRIMARY KEY (EMPRESA, REVENDA, DEPARTAMENTO, USUARIO)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE OFI_FICHA_MOVIMENTO (
    CHASSI                          VARCHAR(25) NOT NULL,
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    NUMERO_NOTA_FISCAL              INTEGER NOT NULL,
    SERIE_NOTA_FISCAL               VARCHAR(5) NOT NULL,
    TIPO_TRANSACAO                  VARCHAR(5) NOT NULL,
    CONTADOR                        INTEGER NOT NULL,
    NRO_OS                          INTEGER NOT NULL,
    CONSTRAINT PK_OFI_FICHA_MOVIMENTO PRIMARY KEY (CHASSI, EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, NRO_OS)
);

-- Key taken from how the rows are used: one row per key value.
CREATE TABLE OFI_FICHA_PERIODICOS (
    CHASSI                          VARCHAR(25) NOT NULL,
    TIPO_REVISAO                    INTEGER NOT NULL,
    CONTATO                         INTEGER,
    DTA_PREVISTA                    TIMESTAMP,
    DTA_REALIZACAO                  TIMESTAMP,
    EMPRESA_CONTATO                 INTEGER,
    KILOMETRAGEM                    INTEGER,
    QTD_MESES                       INTEGER,
    REVENDA_CONTATO                 INTEGER,
    STATUS                          VARCHAR(1),
    TIPO_LCTO                       VARCHAR(1),
    CONSTRAINT PK_OFI_FICHA_PERIODICOS PRIMARY KEY (CHASSI, TIPO_REVISAO)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE OFI_FICHA_PROPRIETARIO (
    CHASSI                          VARCHAR(25) NOT NULL,
    CLIENTE                         INTEGER NOT NULL,
    PROPRIETARIO_ATUAL              VARCHAR(1),
    CONSTRAINT PK_OFI_FICHA_PROPRIETARIO PRIMARY KEY (CHASSI, CLIENTE)
);

CREATE TABLE OFI_FICHA_SEGUIMENTO (
    CHASSI                          VARCHAR(25) NOT NULL,
    ANO_FABRICACAO                  INTEGER,
    ANO_MODELO                      INTEGER,
    DIF_KM_REVISAO                  INTEGER,
    DTA_ATUALIZACAO_KM              TIMESTAMP,
    DTA_PRIMEIRA_VENDA              TIMESTAMP,
    DTA_ULTIMA_REVISAO              TIMESTAMP,
    DTA_VENDA                       TIMESTAMP,
    EDICAO                          VARCHAR(20),
    EMPRESA                         INTEGER,
    GRUPO_MANUTENCAO                VARCHAR(20),
    IDENTIFICACAO                   VARCHAR(20),
    KM_ATUAL                        INTEGER,
    KM_MEDIA                        INTEGER,
    MODELO                          VARCHAR(20),
    PACOTE                          VARCHAR(20),
    PORTAS                          INTEGER,
    QTD_MESES_ULTIMA_REVISAO        INTEGER,
    REVENDA                         INTEGER,
    TIPO_FROTA                      INTEGER,
    TIPO_PERIODICO                  VARCHAR(10),
    CONSTRAINT PK_OFI_FICHA_SEGUIMENTO PRIMARY KEY (CHASSI)
);

CREATE TABLE OFI_FORMA_PAGAMENTO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CONTATO                         INTEGER NOT NULL,
    CONTADOR                        INTEGER NOT NULL,
    CONDICAO                        INTEGER NOT NULL,
    NRO_DIAS                        INTEGER NOT NULL,
    DUPLICATA                       VARCHAR(4),
    ORIGEM                          VARCHAR(1),
    REVENDA_TITULO                  INTEGER,
    TITULO                          INTEGER,
    VALOR                           NUMERIC(15,2),
    CONSTRAINT PK_OFI_FORMA_PAGAMENTO PRIMARY KEY (EMPRESA, REVENDA, CONTATO, CONTADOR, CONDICAO, NRO_DIAS)
);

CREATE TABLE OFI_FORMA_PAGAMENTO_OS (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    NRO_OS                          INTEGER NOT NULL,
    TIPO_SERVICO_OS                 VARCHAR(5) NOT NULL,
    CONDICAO                        INTEGER NOT NULL,
    NRO_DIAS                        INTEGER NOT NULL,
    ORIGEM                          VARCHAR(1) NOT NULL,
    CLIENTE_TITULO                  INTEGER,
    DUPLICATA                       VARCHAR(4),
    REVENDA_TITULO                  INTEGER,
    TITULO                          INTEGER,
    VALOR                           NUMERIC(15,2),
    CONSTRAINT PK_OFI_FORMA_PAGAMENTO_OS PRIMARY KEY (EMPRESA, REVENDA, NRO_OS, TIPO_SERVICO_OS, CONDICAO, NRO_DIAS, ORIGEM)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE OFI_MAODEOBRA (
    EMPRESA                         INTEGER NOT NULL,
    MAODEOBRA                       VARCHAR(20) NOT NULL,
    DES_RESUMIDA                    VARCHAR(60),
    CONSTRAINT PK_OFI_MAODEOBRA PRIMARY KEY (EMPRESA, MAODEOBRA)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE OFI_MECANICO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    MECANICO                        INTEGER NOT NULL,
    USUARIO                         INTEGER,
    CONSTRAINT PK_OFI_MECANICO PRIMARY KEY (EMPRESA, REVENDA, MECANICO)
);

CREATE TABLE OFI_ORCAMENTO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CONTATO                         INTEGER NOT NULL,
    NRO_ORCAMENTO                   INTEGER NOT NULL,
    DTA_VALIDADE                    TIMESTAMP,
    SITUACAO                        INTEGER,
    CONSTRAINT PK_OFI_ORCAMENTO PRIMARY KEY (EMPRESA, REVENDA, CONTATO, NRO_ORCAMENTO)
);

CREATE TABLE OFI_ORDEM_SERVICO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    NRO_OS                          INTEGER NOT NULL,
    CONTATO                         INTEGER,
    DTA_EMISSAO                     TIMESTAMP,
    KILOMETRAGEM                    INTEGER,
    NRO_VIRADA                      INTEGER,
    RG_GARANTIA                     VARCHAR(20),
    SERVICO_EXTERNO                 VARCHAR(1),
    SERVICO_REVISAO                 VARCHAR(1),
    SITUACAO_FRANQUIA               VARCHAR(10),
    SITUACAO_OS                     INTEGER,
    CONSTRAINT PK_OFI_ORDEM_SERVICO PRIMARY KEY (EMPRESA, REVENDA, NRO_OS)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE OFI_PARAMETRO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    AGENDA_DIAS_LEMBRAR             INTEGER,
    AGENDA_DIAS_PREAGENDA           INTEGER,
    AGENDA_DIAS_TOLER_LEM           INTEGER,
    AGENDA_DIAS_TOLER_PRE           INTEGER,
    BLOQUEAR_CLIENTE_SEM_CREDITO    VARCHAR(1),
    -- Days without a visit after which a person's (PF) or a company's (PJ) order is blocked.
    BLOQUEAR_PF_SEM_PASSAGEM        INTEGER,
    BLOQUEAR_PJ_SEM_PASSAGEM        INTEGER,
    BLOQUEAR_SEM_ORCAMENTO          VARCHAR(1),
    FABRICANTE                      INTEGER,
    FORMA_CONTATO                   INTEGER,
    ORIGEM_TRAFEGO                  INTEGER,
    OS_GARANTIA_FABRICA             VARCHAR(1),
    SUB_TIPO_CONTATO                INTEGER,
    TIPO_CONTATO                    INTEGER,
    CONSTRAINT PK_OFI_PARAMETRO PRIMARY KEY (EMPRESA, REVENDA)
);

CREATE TABLE OFI_PECA_OS (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    NRO_OS                          INTEGER NOT NULL,
    NRO_LANCAMENTO                  INTEGER NOT NULL,
    CONTATO                         INTEGER,
    NRO_SOLICITACAO                 INTEGER,
    NRO_LANCAMENTO_SOL              INTEGER,
    KIT                             INTEGER,
    ITEM_ESTOQUE                    INTEGER,
    VENDEDOR                        INTEGER,
    TIPO_SERVICO                    VARCHAR(10),
    QUANTIDADE                      NUMERIC(15,3),
    VAL_DESCONTO                    NUMERIC(15,2),
    PER_DESCONTO                    NUMERIC(9,4),
    VAL_UNITARIO                    NUMERIC(15,4),
    TIPO_LANCAMENTO                 INTEGER,
    TIPO_ATENDIMENTO                VARCHAR(1),
    SITUACAO                        VARCHAR(1),
    TIPO_DESCONTO                   VARCHAR(10),
    CONTATO_NF_REMESSA              INTEGER,
    CONTATO_NF_RETORNO              INTEGER,
    QTD_ALOCADA                     NUMERIC(15,3),
    CONSTRAINT PK_OFI_PECA_OS PRIMARY KEY (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO)
);

CREATE TABLE OFI_PECA_PENDENTE (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CONTATO                         INTEGER NOT NULL,
    ITEM_ESTOQUE                    INTEGER NOT NULL,
    CONTADOR                        INTEGER NOT NULL,
    DTA_ULT_ALT                     TIMESTAMP,
    OBSERVACAO                      VARCHAR(1000),
    PEDIDO                          VARCHAR(20),
    QUANTIDADE                      NUMERIC(15,3),
    REVENDA_PEDIDO                  INTEGER,
    STATUS_PROVIDENCIA              VARCHAR(10),
    TOTAL_PARCIAL                   VARCHAR(10),
    USUARIO_SOLICITANTE             INTEGER,
    CONSTRAINT PK_OFI_PECA_PENDENTE PRIMARY KEY (EMPRESA, REVENDA, CONTATO, ITEM_ESTOQUE, CONTADOR)
);

-- The parts waiting for an item: read by item when it arrives, whichever dealership column names the invoice's.
CREATE INDEX IX_OFI_PECA_PENDENTE_ITEM ON OFI_PECA_PENDENTE (EMPRESA, ITEM_ESTOQUE);

CREATE TABLE OFI_PECA_SOLICITADA (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CONTATO                         INTEGER NOT NULL,
    NRO_SOLICITACAO                 INTEGER NOT NULL,
    NRO_LANCAMENTO                  INTEGER NOT NULL,
    ITEM_ESTOQUE                    INTEGER,
    KIT                             INTEGER,
    PER_DESCONTO                    NUMERIC(9,4),
    QTD_ALOCADA                     NUMERIC(15,3),
    QTD_ORCADA                      NUMERIC(15,3),
    QUANTIDADE                      NUMERIC(15,3),
    SEM_ESTOQUE                     VARCHAR(1),
    SITUACAO                        INTEGER,
    TIPO_DESCONTO                   VARCHAR(10),
    TIPO_PEDIDO_RENAULT             INTEGER,
    VAL_DESCONTO                    NUMERIC(15,2),
    VAL_UNITARIO                    NUMERIC(15,4),
    CONSTRAINT PK_OFI_PECA_SOLICITADA PRIMARY KEY (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO)
);

CREATE TABLE OFI_REVISAO_SERVICO (
    TIPO_REVISAO_SERVICO            INTEGER NOT NULL,
    CONSIDERA_CLASSIFICAO_VEICULO   VARCHAR(1),
    DES_REVISAO_SERVICO             VARCHAR(60),
    CONSTRAINT PK_OFI_REVISAO_SERVICO PRIMARY KEY (TIPO_REVISAO_SERVICO)
);

CREATE TABLE OFI_SERVICO (
    EMPRESA                         INTEGER NOT NULL,
    SERVICO                         INTEGER NOT NULL,
    ACRESCIMO_DESCONTO              VARCHAR(20),
    ADICIONAL_SERVICO               VARCHAR(20),
    ANO_MODELO                      INTEGER,
    CODIGO_TRIBUTACAO               INTEGER,
    DETALHAMENTO_ENGENHARIA         VARCHAR(20),
    MAODEOBRA                       VARCHAR(20),
    MODELO_SERVICO                  VARCHAR(20),
    CONSTRAINT PK_OFI_SERVICO PRIMARY KEY (EMPRESA, SERVICO)
);

CREATE TABLE OFI_SERVICO_OS (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    NRO_OS                          INTEGER NOT NULL,
    SERVICO                         INTEGER NOT NULL,
    CONTATO                         INTEGER,
    KIT                             INTEGER,
    QUANTIDADE                      NUMERIC(15,3),
    SITUACAO                        VARCHAR(1),
    TIPO_SERVICO                    VARCHAR(10),
    PER_DESCONTO                    NUMERIC(9,4),
    VAL_DESCONTO                    NUMERIC(15,2),
    VAL_DESCONTO_FRANQUIA           NUMERIC(15,2),
    VAL_SERVICO                     NUMERIC(15,2),
    CONSTRAINT PK_OFI_SERVICO_OS PRIMARY KEY (EMPRESA, REVENDA, NRO_OS, SERVICO)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE OFI_SERVICO_SOLICITADO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CONTATO                         INTEGER NOT NULL,
    NRO_SOLICITACAO                 INTEGER NOT NULL,
    SERVICO                         INTEGER NOT NULL,
    QUANTIDADE                      NUMERIC(15,3),
    VAL_DESCONTO                    NUMERIC(15,2),
    VAL_UNITARIO                    NUMERIC(15,4),
    CONSTRAINT PK_OFI_SERVICO_SOLICITADO PRIMARY KEY (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, SERVICO)
);

CREATE TABLE OFI_SOLICITACAO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CONTATO                         INTEGER NOT NULL,
    NRO_SOLICITACAO                 INTEGER NOT NULL,
    NRO_ORCAMENTO                   INTEGER,
    SITUACAO                        INTEGER,
    TIPO_SERVICO                    VARCHAR(10),
    TIPO_SERVICO_OS                 VARCHAR(5),
    CONSTRAINT PK_OFI_SOLICITACAO PRIMARY KEY (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE OFI_TAMANHO_FROTA (
    TAMANHO_FROTA                   INTEGER NOT NULL,
    MAXIMO                          INTEGER,
    MINIMO                          INTEGER,
    CONSTRAINT PK_OFI_TAMANHO_FROTA PRIMARY KEY (TAMANHO_FROTA)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE OFI_TIPO_FROTA (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    TIPO_FROTA                      INTEGER NOT NULL,
    DESCRICAO                       VARCHAR(60),
    CONSTRAINT PK_OFI_TIPO_FROTA PRIMARY KEY (EMPRESA, REVENDA, TIPO_FROTA)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE OFI_TIPO_SERVICO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    TIPO_SERVICO                    VARCHAR(10) NOT NULL,
    TIPO_SERVICO_OS                 VARCHAR(5),
    CONSTRAINT PK_OFI_TIPO_SERVICO PRIMARY KEY (EMPRESA, REVENDA, TIPO_SERVICO)
);
