# Label library store (SQLite).
