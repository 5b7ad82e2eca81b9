// A list model that shows a search's results: rows of many folders, which arrive while the search runs
// and are put where the order chosen puts them as they come.
#include "list/list_model.h"

#include "list/result_rows.h"

std::shared_ptr<ListModel> ListModel::ForResults(std::unique_ptr<TShellFolder> folder) {
    auto model = std::make_shared<ListModel>();
    model->m_folder = std::move(folder);
    model->m_results = std::make_unique<ResultRows>();
    model->m_columns = ResultRows::Columns();
    model->m_shownColumns = {ResultRows::Name, ResultRows::Folder, ResultRows::Size, ResultRows::Written};
    return model;
}

void ListModel::AddResults(FoundItems&& more) {
    if (!m_results || more.Empty()) return;
    const ListRows::Item first = ListRows::Item(m_results->Count());
    m_results->Append(std::move(more));
    const std::vector<ListRows::Item> order = m_rows.Order();
    // The rows' icons are kept by type, so nothing is lost when they are made anew.
    m_rows.Assign({}, m_results->Listed(), false);
    m_rows.SetOrder(m_results->Merged(order, first, m_sortColumn, m_sortDescending));
}

void ListModel::RenameResult(int row, std::wstring name) {
    if (!m_results || row < 0 || row >= m_rows.Count()) return;
    // In its row still, as a folder's item renamed in place keeps its row.
    m_results->Rename(m_rows.ItemAt(row), std::move(name));
    std::vector<ListRows::Item> order = m_rows.Order();
    m_rows.Assign({}, m_results->Listed(), false);
    m_rows.SetOrder(std::move(order));
}

bool ListModel::DropGoneResults(const std::vector<std::wstring>* folders) {
    if (!m_results || !m_results->DropGone(folders)) return false;
    m_rows.Assign({}, m_results->Listed(), false);
    m_rows.SetOrder(m_results->Ordered(m_sortColumn, m_sortDescending));
    return true;
}

bool ListModel::BeginResultsSort() {
    m_resultOrder = m_results->Ordered(m_sortColumn, m_sortDescending);
    return !m_resultOrder.empty();
}
