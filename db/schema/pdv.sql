-- Tables of the point of sale's own, which the suite's other programs do
-- not know. The installation tool adds them to a database made before they
-- existed.

-- IBS/CBS classification of what a sale note carries: one row with neither
-- ID_PRODUTO nor ID_CFOP is the store's default; a row with ID_CFOP
-- overrides it for every item of a sale with that operation; a row with
-- ID_PRODUTO overrides it for that product. CD_CST: three digits;
-- CD_CLASSTRIB: six digits (cClassTrib); PC_REDUCAO: rate reduction in
-- percent for the reduced-rate situations.
CREATE TABLE PDV_IBSCBS_CLASSIFICACAO (
  ID_CLASSIFICACAO INTEGER NOT NULL,
  ID_PRODUTO INTEGER,
  ID_CFOP INTEGER,
  CD_CST VARCHAR(3) NOT NULL,
  CD_CLASSTRIB VARCHAR(6) NOT NULL,
  PC_REDUCAO NUMERIC(15,4),
  PRIMARY KEY (ID_CLASSIFICACAO)
);
