#pragma once

namespace pdv {

class Dataset;

// Relations between customers (CTR_CLIENTES_RELACOES), kept in both
// directions: relating A to B stores (A, B) and (B, A), and removing a
// relation removes its mirror row with it. Each change is one transaction,
// so a failure never leaves a relation seen from one side only.
//
// `relations` is the finance module's tblClientesRelacoes (the current
// customer's relations); it is read again after every change.
class CustomerRelations {
public:
    explicit CustomerRelations(Dataset& relations) : m_relations(relations) {}

    // Relates `customer` and `related`. A customer is not related to
    // itself, and a pair already related is not stored twice (true: the
    // relation is there).
    bool Relate(int customer, int related);
    // Removes the relation between `customer` and `related` both ways.
    bool Remove(int customer, int related);

private:
    bool related(int customer, int related, bool* failed);

    Dataset& m_relations;
};

} // namespace pdv
