#pragma once

namespace pdv {

class dtmStore;

// What closing the sale screen, any way, does to the sale current in the
// store module's tblVendas: a sale without items and without receivables
// is deleted (nothing was sold: no empty sale is left behind); any other
// sale is posted when it is being edited and stays as it is.
class SaleClosing {
public:
    enum class Result { Deleted, Kept, Failed };
    // Failed: a write failed (the error has been shown); the sale is left
    // as the failed write left it.
    static Result Close(dtmStore& store);
};

} // namespace pdv
